// Adds a test CA (DER file) to the machine's "Root" store of the Wine prefix
// it runs in, so WinHTTP trusts the loopback test server; with --remove it
// takes it out again, and with --remove-named every certificate of that
// name (what a killed run left). Nothing outside the prefix changes.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

// Wine's Root store is a copy in memory: a deletion through the store API
// reports success and leaves the certificate in the registry, where the
// next start finds it again. Its registry key (named by the SHA-1
// thumbprint) goes as well; on Windows the API has removed it already.
static bool delete_from_registry(PCCERT_CONTEXT certificate) {
    BYTE thumbprint[20];
    DWORD size = sizeof(thumbprint);
    if (!CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, thumbprint, &size))
        return false;
    std::wstring key = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
    for (DWORD i = 0; i < size; ++i) {
        key.push_back(L"0123456789ABCDEF"[thumbprint[i] >> 4]);
        key.push_back(L"0123456789ABCDEF"[thumbprint[i] & 15]);
    }
    LSTATUS status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

static bool remove_certificate(PCCERT_CONTEXT certificate) {
    bool gone = delete_from_registry(certificate);
    return CertDeleteCertificateFromStore(certificate) && gone;  // frees the context
}

static int remove_named(const wchar_t* name) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store)
        return 4;
    // Found first, deleted after: a store changed under its enumeration
    // need not go on where it was.
    std::vector<PCCERT_CONTEXT> doomed;
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(store, certificate))) {
        wchar_t subject[256] = {};
        CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, subject, 256);
        if (std::wstring(subject) == name)
            doomed.push_back(CertDuplicateCertificateContext(certificate));
    }
    int removed = 0;
    for (PCCERT_CONTEXT one : doomed)
        removed += remove_certificate(one) ? 1 : 0;
    CertCloseStore(store, 0);
    wprintf(L"%d\n", removed);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--remove-named")
        return remove_named(argv[2]);
    bool remove = argc == 3 && std::wstring(argv[1]) == L"--remove";
    if (argc != 2 && !remove) {
        fwprintf(stderr, L"usage: trust_test_ca [--remove] ca.der | --remove-named NAME\n");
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
        ok = remove_certificate(added);
    else if (added)
        CertFreeCertificateContext(added);
    CertCloseStore(store, 0);
    return ok ? 0 : 5;
}
