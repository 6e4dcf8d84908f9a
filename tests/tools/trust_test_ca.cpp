// Adds a test CA (DER file) to the machine's "Root" store of the Wine prefix
// it runs in, so WinHTTP trusts the loopback test server; with --remove it
// takes it out again. Nothing outside the prefix changes.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    bool remove = argc == 3 && std::wstring(argv[1]) == L"--remove";
    if (argc != 2 && !remove) {
        fwprintf(stderr, L"usage: trust_test_ca [--remove] ca.der\n");
        return 2;
    }
    FILE* file = _wfopen(argv[argc - 1], L"rb");
    if (!file)
        return 3;
    std::string der;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof(chunk), file)) > 0;)
        der.append(chunk, got);
    fclose(file);

    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store)
        return 4;
    PCCERT_CONTEXT added = nullptr;
    BOOL ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, (const BYTE*)der.data(), (DWORD)der.size(),
                                               CERT_STORE_ADD_REPLACE_EXISTING, &added);
    if (ok && remove)
        ok = CertDeleteCertificateFromStore(added);  // frees the context
    else if (added)
        CertFreeCertificateContext(added);
    CertCloseStore(store, 0);
    return ok ? 0 : 5;
}
