"""The demo disc image: a tiny disc laid out as a real one, raw MODE2/2352
sectors holding an ISO 9660 volume whose SYSTEM.CNF boots the accepted
serial, so the launcher's look at it finds what it finds on a real disc.
The bytes are deterministic, so its SHA-256 is fixed and the stand-in setup
backend can recognise it without shipping a binary file.

The image builders also make test discs of other serials:
    raw_image(files) / iso_image(files), files = [(name, bytes), ...]
"""
import hashlib
import struct

DEMO_DISC_NAME = "Duskmere (Demo).bin"
DEMO_BOOT = "cdrom:\\DUSK_041.72;1"
# The first demo disc was 256 KiB of hashed blocks with no file system; a
# workspace made then still holds it and is given the new one.
OLD_DEMO_DISC_SHA256 = "ac5f86914bebfdd56e21ce315be6f1083930ccf0225665640247b09e5b7d52fa"

SECTOR = 2048
RAW_SECTOR = 2352
FIRST_FILE_SECTOR = 20  # after the volume descriptors (16, 17) and the root (18)


def _both16(value):
    return struct.pack("<H", value) + struct.pack(">H", value)


def _both32(value):
    return struct.pack("<I", value) + struct.pack(">I", value)


def _record(lba, size, name, folder):
    name_bytes = name.encode("ascii") if isinstance(name, str) else name
    length = 33 + len(name_bytes)
    length += length % 2
    record = bytearray(length)
    record[0] = length
    record[2:10] = _both32(lba)
    record[10:18] = _both32(size)
    record[18:25] = bytes((100, 1, 1, 0, 0, 0, 0))  # 2000-01-01, UTC
    record[25] = 2 if folder else 0
    record[28:32] = _both16(1)
    record[32] = len(name_bytes)
    record[33:33 + len(name_bytes)] = name_bytes
    return bytes(record)


def volume_sectors(files):
    """The user data of every sector: an ISO 9660 volume whose root holds
    `files`, a list of (name, bytes), each file in whole sectors."""
    placed = []
    lba = FIRST_FILE_SECTOR
    for name, data in files:
        placed.append((name, data, lba))
        lba += max(1, -(-len(data) // SECTOR))
    total = lba
    root = _record(18, SECTOR, b"\0", True) + _record(18, SECTOR, b"\1", True)
    for name, data, at in placed:
        root += _record(at, len(data), name + ";1", False)
    assert len(root) <= SECTOR

    pvd = bytearray(SECTOR)
    pvd[0] = 1
    pvd[1:6] = b"CD001"
    pvd[6] = 1
    pvd[8:40] = b"PLAYSTATION".ljust(32)
    pvd[40:72] = b"DUSKMERE_DEMO".ljust(32)
    pvd[80:88] = _both32(total)
    pvd[120:124] = _both16(1)
    pvd[124:128] = _both16(1)
    pvd[128:132] = _both16(SECTOR)
    pvd[156:190] = _record(18, SECTOR, b"\0", True)
    pvd[881] = 1
    terminator = bytearray(SECTOR)
    terminator[0] = 255
    terminator[1:6] = b"CD001"
    terminator[6] = 1

    sectors = [bytes(SECTOR)] * 16 + [bytes(pvd), bytes(terminator), root.ljust(SECTOR, b"\0"), bytes(SECTOR)]
    for _, data, _ in placed:
        for start in range(0, max(1, len(data)), SECTOR):
            sectors.append(data[start:start + SECTOR].ljust(SECTOR, b"\0"))
    return sectors


def _bcd(value):
    return (value // 10) << 4 | value % 10


def raw_image(files):
    """MODE2 Form 1 sectors of 2352 bytes: sync, address, mode, subheader,
    data; the error codes stay zero (no reader here checks them)."""
    out = bytearray()
    for lba, data in enumerate(volume_sectors(files)):
        frames = lba + 150
        header = b"\x00" + b"\xff" * 10 + b"\x00"
        header += bytes((_bcd(frames // 75 // 60), _bcd(frames // 75 % 60), _bcd(frames % 75), 2))
        subheader = bytes((0, 0, 8, 0)) * 2
        out += header + subheader + data + bytes(RAW_SECTOR - 24 - SECTOR)
    return bytes(out)


def iso_image(files):
    return b"".join(volume_sectors(files))


def system_cnf(boot):
    return f"BOOT = {boot}\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n".encode("ascii")


def demo_disc_bytes() -> bytes:
    executable = b"PS-X EXE" + b"".join(
        hashlib.sha256(b"duskmere-demo-disc" + i.to_bytes(4, "big")).digest() for i in range(256))
    readme = b"DUSKMERE DEMO DISC IMAGE - DUSK-04172 - not game data\r\n"
    return raw_image([("SYSTEM.CNF", system_cnf(DEMO_BOOT)), ("DUSK_041.72", executable), ("README.TXT", readme)])


if __name__ == "__main__":
    print(hashlib.sha256(demo_disc_bytes()).hexdigest())
