"""What a launcher's minidump says of the crash: the faulting thread, its
instruction pointer, and the return addresses found on its stack, each
named by module (and, for the launcher, by the caller's `name_in_exe`).
A stack scan, not an unwinder: a value on the stack that points into a
module is listed even if it is only a stale one, so read it from the top."""
import struct

_EXCEPTION_STREAM, _THREAD_LIST, _MODULE_LIST = 6, 3, 4
_RSP, _RIP = 0x98, 0xF8  # in an x64 CONTEXT


def _streams(data):
    if data[:4] != b"MDMP":
        return {}
    count, directory = struct.unpack_from("<II", data, 8)
    found = {}
    for i in range(count):
        kind, size, rva = struct.unpack_from("<III", data, directory + 12 * i)
        found.setdefault(kind, rva)
    return found


def _modules(data, rva):
    count = struct.unpack_from("<I", data, rva)[0]
    modules = []
    for i in range(count):
        base, size, _, _, name_rva = struct.unpack_from("<QIIII", data, rva + 4 + 108 * i)
        length = struct.unpack_from("<I", data, name_rva)[0]
        name = data[name_rva + 4:name_rva + 4 + length].decode("utf-16-le", "replace")
        modules.append((base, size, name.replace("/", "\\").split("\\")[-1]))
    return modules


def describe(path, exe_name, name_in_exe, most=24):
    """Lines telling the crash in the minidump at `path`; empty if it cannot be read."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        streams = _streams(data)
        if _EXCEPTION_STREAM not in streams or _THREAD_LIST not in streams:
            return []
        modules = _modules(data, streams[_MODULE_LIST]) if _MODULE_LIST in streams else []

        def place(address):
            for base, size, name in modules:
                if base <= address < base + size:
                    if name.lower() == exe_name.lower():
                        return "%s (%s)" % (name_in_exe(address - base), name)
                    return "%s + 0x%x" % (name, address - base)
            return None

        rva = streams[_EXCEPTION_STREAM]
        thread_id = struct.unpack_from("<I", data, rva)[0]
        context_rva = struct.unpack_from("<I", data, rva + 8 + 152 + 4)[0]
        rip = struct.unpack_from("<Q", data, context_rva + _RIP)[0]
        rsp = struct.unpack_from("<Q", data, context_rva + _RSP)[0]
        lines = ["Faulting thread %d at 0x%x (%s)" % (thread_id, rip, place(rip) or "in no module")]
        threads = streams[_THREAD_LIST]
        for i in range(struct.unpack_from("<I", data, threads)[0]):
            tid, _, _, _, _, start, size, stack_rva, _, _ = struct.unpack_from("<IIIIQQIIII", data, threads + 4 + 48 * i)
            if tid != thread_id or not start <= rsp < start + size:
                continue
            lines.append("Return addresses on its stack, from the top:")
            for offset in range(rsp - start, size - 7, 8):
                named = place(struct.unpack_from("<Q", data, stack_rva + offset)[0])
                # The very start of a function is a pointer to it, never a return address.
                if named and not named.split(" (")[0].endswith(" + 0x0"):
                    lines.append("  " + named)
                    if len(lines) >= most + 2:
                        break
        return lines
    except (OSError, struct.error, IndexError):
        return []
