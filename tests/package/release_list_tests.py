#!/usr/bin/env python3
"""release_list.cmake on small NEWS.md and metainfo pairs: the pair that agrees
passes, and each way the two (or the project's version) can part fails.

    python3 tests/package/release_list_tests.py CMAKE RELEASE_LIST_CMAKE
"""
import pathlib
import subprocess
import sys
import tempfile

NEWS = "# What each version brought\n\n## 1.1.0 — 2026-12-25\n\n- Undo.\n\n## 1.0.0 — 2026-12-22\n\n- Brushes.\n"
RELEASES = [("1.1.0", "2026-12-25"), ("1.0.0", "2026-12-22")]

# (case, NEWS.md, the metainfo's releases, the project's version, whether it passes)
CASES = [
    ("the two agree", NEWS, RELEASES, "1.1.0", True),
    ("the metainfo lacks the newest", NEWS, RELEASES[1:], "1.1.0", False),
    ("the metainfo lacks the oldest", NEWS, RELEASES[:1], "1.1.0", False),
    ("a release on another day", NEWS, [("1.1.0", "2026-12-24"), RELEASES[1]], "1.1.0", False),
    ("the metainfo oldest first", NEWS, RELEASES[::-1], "1.1.0", False),
    ("the project a version further", NEWS, RELEASES, "1.2.0", False),
    ("a heading with more after its day",
     NEWS.replace("2026-12-25\n", "2026-12-25 (the undo release)\n"), RELEASES, "1.1.0", False),
    ("the project's version cut short", NEWS, RELEASES, "1.1", False),
    ("a heading with its day written out, the metainfo's too",
     NEWS.replace("— 2026-12-25", "— 25 December 2026"),
     [("1.1.0", "25 December 2026"), RELEASES[1]], "1.1.0", False),
]


def metainfo(releases):
    tags = "".join(f'    <release version="{v}" date="{d}"/>\n' for v, d in releases)
    return f"<component>\n  <releases>\n{tags}  </releases>\n</component>\n"


def main():
    cmake, script = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        news_path = pathlib.Path(tmp) / "NEWS.md"
        metainfo_path = pathlib.Path(tmp) / "metainfo.xml"
        for case, news, releases, version, passes in CASES:
            news_path.write_text(news, encoding="utf-8")
            metainfo_path.write_text(metainfo(releases), encoding="utf-8")
            run = subprocess.run([cmake, f"-DVERSION={version}", f"-DNEWS={news_path}",
                                  f"-DMETAINFO={metainfo_path}", "-P", script],
                                 capture_output=True, text=True)
            if (run.returncode == 0) != passes:
                failures.append(f"{case}: {'failed' if passes else 'passed'}\n{run.stderr}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"ok: {len(CASES)} cases")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
