#!/usr/bin/env python3
"""Writes the hot-journal fixtures of the encrypted databases into this folder.

An implementation of the AES-128 page cipher of the local databases independent of the
program's own codec: Python's standard library (hashlib for MD5, RC4 written out here) and the
`openssl` command for AES-128-CBC. SQLite itself (Python's sqlite3 module) makes a plain
database and a transaction cut off with its rollback journal still hot; this script then
encrypts both the way other tools would have written them, in each checksum convention of the
journal records and each stored form of page 1.

Before writing anything it checks itself against the independent test vectors in
../vectors/sqlite: the key derivation must give their keys and encrypting plain-p4096.db must
reproduce both stored forms of page 1 byte for byte.

Usage: gen_journals.py [output folder]   (default: this script's folder)
The journal's checksum nonces are random, so every run gives different, equivalent files.
"""

import hashlib
import json
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile

PASSPHRASE = b"talvo-journal-fixture-key"
PAGE_SIZE = 1024
ROWS = 300

PAD = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")
JOURNAL_MAGIC = bytes.fromhex("d9d505f920a163d7")
HEADER_MAGIC = b"SQLite format 3\0"

# (file stem, checksum convention, stored form of page 1)
CASES = [
    ("encrypted-checksum-original-form", "encrypted", "original"),
    ("encrypted-checksum-later-form", "encrypted", "later"),
    ("plain-checksum-original-form", "plain", "original"),
    ("plain-checksum-later-form", "plain", "later"),
]


# ---- the cipher ----

def md5(data):
    return hashlib.md5(data).digest()


def redigest(digest):
    for _ in range(50):
        digest = md5(digest)
    return digest


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    a = b = 0
    for byte in data:
        a = (a + 1) & 0xFF
        b = (b + s[a]) & 0xFF
        s[a], s[b] = s[b], s[a]
        out.append(byte ^ s[(s[a] + s[b]) & 0xFF])
    return bytes(out)


def database_key(passphrase):
    n = min(len(passphrase), 32)
    padded = passphrase[:n] + PAD[:32 - n]
    owner = redigest(md5(PAD))
    scrambled = padded
    for i in range(20):
        scrambled = rc4(bytes(b ^ i for b in owner), scrambled)
    return redigest(md5(padded + scrambled))


def page_key(key, page):
    return md5(key + struct.pack("<I", page) + b"sAlT")


def page_iv(page):
    z = page + 1
    words = []
    for _ in range(4):
        z = (40692 * z) % 2147483399
        words.append(struct.pack("<I", z))
    return md5(b"".join(words))


def aes128_cbc_encrypt(key, iv, data):
    result = subprocess.run(
        ["openssl", "enc", "-aes-128-cbc", "-nopad", "-K", key.hex(), "-iv", iv.hex()],
        input=data, stdout=subprocess.PIPE, check=True)
    assert len(result.stdout) == len(data)
    return result.stdout


def encrypt_page(key, page, data, form):
    """One stored page. In the later form page 1 keeps header bytes 16..23 in clear: its first
    16 bytes and the rest are encrypted apart, and the encrypted bytes 16..23 go to 8..15."""
    k, iv = page_key(key, page), page_iv(page)
    if page != 1 or form == "original":
        return aes128_cbc_encrypt(k, iv, data)
    head = aes128_cbc_encrypt(k, iv, data[:16])
    rest = aes128_cbc_encrypt(k, iv, data[16:])
    return head[:8] + rest[:8] + data[16:24] + rest[8:]


def encrypt_database(key, plain, form):
    assert len(plain) % PAGE_SIZE == 0
    return b"".join(
        encrypt_page(key, i // PAGE_SIZE + 1, plain[i:i + PAGE_SIZE], form)
        for i in range(0, len(plain), PAGE_SIZE))


def self_check(vectors_dir):
    with open(os.path.join(vectors_dir, "vectors.json"), encoding="utf-8") as f:
        for vector in json.load(f):
            key = database_key(bytes.fromhex(vector["passphrase_hex"]))
            assert key.hex() == vector["key_hex"], vector["passphrase"]
            for p in vector["pages"]:
                assert page_key(key, p["page"]).hex() == p["page_key_hex"]
                assert page_iv(p["page"]).hex() == p["iv_hex"]
    with open(os.path.join(vectors_dir, "plain-p4096.db"), "rb") as f:
        plain = f.read()
    key = database_key(b"talvo-test-key-1")
    for form, name in (("original", "aes128cbc-legacy1-p4096.db"),
                       ("later", "aes128cbc-legacy0-p4096.db")):
        with open(os.path.join(vectors_dir, name), "rb") as f:
            stored = f.read()
        mine = b"".join(encrypt_page(key, i // 4096 + 1, plain[i:i + 4096], form)
                        for i in range(0, len(plain), 4096))
        assert mine == stored, name


# ---- the rollback journal ----

def checksum(nonce, image):
    """SQLite's journal record checksum: the header's nonce plus every 200th byte of the page
    image, counted from its end."""
    total = nonce
    i = len(image) - 200
    while i > 0:
        total += image[i]
        i -= 200
    return total & 0xFFFFFFFF


def encrypt_journal(key, journal, convention, form):
    """The journal with every record's page image encrypted. SQLite wrote the checksums over
    the plain images; the "encrypted" convention recomputes them over the stored ones."""
    out = bytearray(journal)
    sector_size, page_size = struct.unpack(">II", journal[20:28])
    assert page_size == PAGE_SIZE
    record_size = 4 + page_size + 4
    header = 0
    pages = []
    segments = 0
    while header + 28 <= len(journal):
        magic = journal[header:header + 8]
        n_rec, nonce = struct.unpack(">II", journal[header + 8:header + 16])
        segments += 1
        offset = header + sector_size
        if magic == JOURNAL_MAGIC and n_rec not in (0, 0xFFFFFFFF):
            end = offset + n_rec * record_size
        else:
            # Not yet synced (a zeroed magic) or written without syncs: records up to the end.
            assert magic in (JOURNAL_MAGIC, bytes(8))
            end = offset + (len(journal) - offset) // record_size * record_size
        assert end <= len(journal)
        while offset < end:
            page = struct.unpack(">I", journal[offset:offset + 4])[0]
            image = journal[offset + 4:offset + 4 + page_size]
            stored_sum = struct.unpack(">I", journal[offset + 4 + page_size:offset + record_size])[0]
            assert stored_sum == checksum(nonce, image), "journal parsed wrongly"
            stored = encrypt_page(key, page, image, form)
            if convention == "encrypted":
                stored_sum = checksum(nonce, stored)
            out[offset + 4:offset + 4 + page_size] = stored
            out[offset + 4 + page_size:offset + record_size] = struct.pack(">I", stored_sum)
            pages.append(page)
            offset += record_size
        header = (end + sector_size - 1) // sector_size * sector_size
    return bytes(out), pages, segments


# ---- the plain database and its cut-off transaction ----

def row_text(i):
    return "第%d行 row %d：语音聊天室 '引号' 😀 " % (i, i) + "x" * (i % 37)


def make_plain(folder):
    """Returns (the database before the transaction, the database mid-transaction, its journal).
    A small page cache makes SQLite write changed pages into the file before the commit, so
    the journal must be played back to get the old content again."""
    path = os.path.join(folder, "t.db")
    con = sqlite3.connect(path, isolation_level=None)
    con.execute("PRAGMA page_size=%d" % PAGE_SIZE)
    con.execute("PRAGMA journal_mode=DELETE")
    con.execute("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)")
    con.execute("BEGIN")
    con.executemany("INSERT INTO t VALUES(?, ?)", ((i, row_text(i)) for i in range(1, ROWS + 1)))
    con.execute("COMMIT")
    with open(path, "rb") as f:
        before = f.read()
    con.execute("PRAGMA cache_size=4")
    con.execute("BEGIN")
    con.execute("UPDATE t SET b = 'changed ' || a || ' ' || b")
    con.execute("DELETE FROM t WHERE a % 7 = 0")
    with open(path, "rb") as f:
        middle = f.read()
    with open(path + "-journal", "rb") as f:
        journal = f.read()
    con.execute("ROLLBACK")
    con.close()
    return before, middle, journal


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    self_check(os.path.join(here, "..", "vectors", "sqlite"))
    key = database_key(PASSPHRASE)
    folder = tempfile.mkdtemp()
    try:
        before, middle, journal = make_plain(folder)
    finally:
        shutil.rmtree(folder)
    assert middle[PAGE_SIZE:] != before[PAGE_SIZE:], "no changed page reached the file"
    with open(os.path.join(out, "before.db"), "wb") as f:
        f.write(before)
    for stem, convention, form in CASES:
        stored_journal, pages, segments = encrypt_journal(key, journal, convention, form)
        assert 1 in pages
        with open(os.path.join(out, stem + ".db"), "wb") as f:
            f.write(encrypt_database(key, middle, form))
        with open(os.path.join(out, stem + ".db-journal"), "wb") as f:
            f.write(stored_journal)
    print("wrote before.db and %d cases (%d journal records in %d segments) to %s" % (
        len(CASES), len(pages), segments, out))


if __name__ == "__main__":
    main()
