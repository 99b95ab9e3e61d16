"""The demo disc image: deterministic bytes, so its SHA-256 is fixed and the
stand-in setup backend can recognise it without shipping a binary file."""
import hashlib

DEMO_DISC_NAME = "Duskmere (Demo).bin"
BLOCKS = 8192  # 256 KiB of 32-byte blocks


def demo_disc_bytes() -> bytes:
    header = b"DUSKMERE DEMO DISC IMAGE - DUSK-04172 - not game data\n"
    blocks = (hashlib.sha256(b"duskmere-demo-disc" + i.to_bytes(4, "big")).digest() for i in range(BLOCKS))
    return header + b"".join(blocks)


if __name__ == "__main__":
    print(hashlib.sha256(demo_disc_bytes()).hexdigest())
