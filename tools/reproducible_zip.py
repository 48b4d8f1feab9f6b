#!/usr/bin/env python3
"""reproducible_zip.py -- a zip whose bytes depend on its files alone.
  reproducible_zip.py OUT.zip DIR NAME...   the files DIR/NAME, stored as NAME
Entries in name order, each dated SOURCE_DATE_EPOCH (in UTC: a zip holds local times without a
zone) with fixed attributes, so neither the clock, the time zone nor the umask shows in the bytes.
"""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip())
    target, stage, names = sys.argv[1], sys.argv[2], sorted(sys.argv[3:])
    # zip's times start in 1980 and count whole pairs of seconds: an odd second would read back one less.
    when = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800) // 2 * 2)[:6]
    with zipfile.ZipFile(target, "w") as archive:
        for name in names:
            entry = zipfile.ZipInfo(name, date_time=when)
            entry.create_system = 0  # MS-DOS attributes, as Windows' own zips have them
            entry.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(stage, name), "rb") as data:
                archive.writestr(entry, data.read(), compresslevel=9)


if __name__ == "__main__":
    main()
