#!/usr/bin/env python3
"""Writes duvo_session_bench's figures (a ten-minute session replayed without a
window and made a time-lapse) into bench/README.md, between their markers."""
import argparse
import json


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--results", required=True)
    parser.add_argument("--readme", required=True)
    args = parser.parse_args()
    with open(args.results) as f:
        r = json.load(f)

    def s(v):
        return f"{v['median']:.3f} s ({v['min']:.3f}–{v['max']:.3f})"

    lines = [
        "<!-- session-bench -->",
        f"A scripted session of {r['session_seconds'] / 60:.1f} minutes on the scripted "
        f"device's clock ({r['polls']} polls, {r['session_bytes']} bytes recorded; the "
        "scripted clock has no jitter, so it records less than a real window), wall "
        "time, median and range of 5 rounds:",
        "",
        "| What | Time |",
        "|---|---|",
        f"| replayed without a window | {s(r['replay_s'])} |",
        f"| its time-lapse, 20 s at scale 1 ({r['gif_bytes']} bytes of GIF) | "
        f"{s(r['timelapse_s'])} |",
        "<!-- /session-bench -->",
    ]
    with open(args.readme) as f:
        text = f.read()
    begin, end = lines[0], lines[-1]
    block = "\n".join(lines)
    if begin in text:
        text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
    else:
        text += "\n## A ten-minute session's time-lapse\n\n" + block + "\n"
    with open(args.readme, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
