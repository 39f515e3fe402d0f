#!/usr/bin/env python3
"""Writes the seek's figures (duvo_seek_bench natively and under node, and
bench/player_seek_bench.mjs in Chromium) and the player's first-visit bytes beside
the page's into bench/README.md, between their markers."""
import argparse
import datetime
import gzip
import json
import os

from readme_section import write_section

BEGIN, END = "<!-- seek-bench -->", "<!-- /seek-bench -->"


def ms(v):
    return f"{v['median']:.1f} ms ({v['min']:.1f}–{v['max']:.1f})"


def kb(n):
    return f"{n / 1000:.1f} KB"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--node", required=True)
    parser.add_argument("--browser", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--readme", required=True)
    args = parser.parse_args()
    runs = {}
    for name in ("native", "node", "browser"):
        with open(getattr(args, name)) as f:
            runs[name] = json.load(f)
    native, node, browser = runs["native"], runs["node"], runs["browser"]
    late = {s["to_s"]: s["ms"] for s in native["seeks"]}
    late_node = {s["to_s"]: s["ms"] for s in node["seeks"]}
    half_s, late_s = sorted(late)
    length = native["session_seconds"]

    def clock(s):
        return f"{int(s // 60)}:{int(s % 60):02d}"

    # The player's own files until it plays (its offline worker's script aside), and
    # the site, which the offline worker keeps on a first visit of either page; as the
    # files are and as gzip -9 sends them.
    def size(names):
        plain = packed = 0
        for name in names:
            with open(os.path.join(args.site, name), "rb") as f:
                data = f.read()
            plain += len(data)
            packed += len(gzip.compress(data, 9))
        return f"{kb(plain)} ({kb(packed)} gzip -9)"

    before = sorted((n.lstrip("/") for n in browser["player_before_play"]
                     if n not in ("/offline_worker.js", "/favicon.ico")),
                    key=lambda n: -os.path.getsize(os.path.join(args.site, n)))
    site = sorted(os.listdir(args.site))
    page_own = [n for n in site if n not in ("player.html", "player.js")]
    files = ", ".join(f"`{n}` {os.path.getsize(os.path.join(args.site, n))}" for n in before)
    medians = [v["median"] for v in list(late.values()) + list(late_node.values())
               + list(browser["seek_ms"].values())]
    verdict = ("is met on every build" if max(medians) < 100 else
               f"is not met: the slowest median is {max(medians):.1f} ms")
    lines = [
        f"The session of the time-lapse bench ({length / 60:.1f} minutes, "
        f"{native['session_bytes']} bytes) replayed in a window and sought, which replays "
        "it from its start without showing, to the frame the seek lands on; wall time, "
        "median and range:",
        "",
        "| Seek | native, scripted window | the page's program under node | "
        "the player in Chromium |",
        "|---|---|---|---|",
        f"| from the start to {clock(half_s)} (half-way) | {ms(late[half_s])} | "
        f"{ms(late_node[half_s])} | {ms(browser['seek_ms']['half'])} |",
        f"| from the start to {clock(late_s)} (20 s before the end) | {ms(late[late_s])} | "
        f"{ms(late_node[late_s])} | {ms(browser['seek_ms']['late'])} |",
        f"| on from the start to the end (a fresh page's first seek) | – | – | "
        f"{ms(browser['seek_ms']['end'])} |",
        "",
        f"Native and node: {native['rounds']} rounds of `duvo_seek_bench`, the replay's "
        "start (reading the record through, the two pictures) counted in; node runs the "
        "emcc build of the same code without the page's instrumentation of its waits. "
        f"Chromium: {browser['rounds']} fresh contexts of `player.html` playing the "
        "session, the seek bar set as a drag leaves it; the time is the page's program's "
        "work from the wake that takes the seek to the sleep where it has landed (a wait "
        "the seek comes in adds up to 40 ms before it is taken). The aim, under 100 ms "
        f"for a ten-minute run, {verdict}: the work is the replay without a "
        "window and a copy of each frame passed over. Measured on "
        f"{datetime.date.today().isoformat()}"
        + (f" ({os.environ['DUVO_BENCH_NOTE']})" if os.environ.get("DUVO_BENCH_NOTE") else "")
        + ".",
        "",
        "The player's first visit beside the page's, the files of `build-web/site/` as "
        "this run found them:",
        "",
        "| What | Bytes |",
        "|---|---|",
        f"| the player, until it plays (the files Chromium fetched; the session aside) | "
        f"{size(before)} |",
        f"| the page: every file of the site but the player's two | {size(page_own)} |",
        f"| the whole site, which the offline worker keeps on a first visit of either | "
        f"{size(site)} |",
        "",
        f"Until it plays, the player loads {files}. Its offline worker is the page's: "
        "once the replay has started it fetches and keeps the rest of the site, as a "
        "first visit of the page does, so either works offline after one visit.",
    ]
    write_section(args.readme, BEGIN, END, "\n".join(lines))


if __name__ == "__main__":
    main()
