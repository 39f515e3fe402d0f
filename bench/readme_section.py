"""Writes a benchmark's text between its two markers in bench/README.md."""


def write_section(path, begin, end, text):
    with open(path) as f:
        readme = f.read()
    start, stop = readme.index(begin) + len(begin), readme.index(end)
    with open(path, "w") as f:
        f.write(readme[:start] + "\n" + text + "\n" + readme[stop:])
