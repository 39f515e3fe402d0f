#!/usr/bin/env python3
"""Writes the results of bench/run.sh into bench/README.md, between the two marker
lines: the machine, the command, and one table for each benchmark, with the targets
and whether duvo meets them. Everything else in the README is left as it is."""
import argparse
import datetime
import json
import os
import platform

BEGIN = "<!-- results begin: written by bench/report.py -->"
END = "<!-- results end -->"
UNDO_BEGIN = "<!-- undo results begin: written by bench/report.py -->"
UNDO_END = "<!-- undo results end -->"
MIB = 1024 * 1024
PEERS = ("GrafX2", "Tux Paint", "mtPaint")


def machine():
    model, mem_kib = "unknown", 0
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                mem_kib = int(line.split()[1])
    return f"{os.cpu_count()} cores ({model}), {mem_kib / 1024 / 1024:.1f} GiB memory, " \
           f"Linux {platform.release()}"


def google_medians(path):
    with open(path) as f:
        doc = json.load(f)
    out = {}
    for b in doc["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        out[b["run_name"] if "run_name" in b else b["name"]] = b
    return out, doc.get("context", {})


def yes(ok):
    return "met" if ok else "**missed**"


def fmt(v, digits=1):
    return "n/a" if v is None else f"{v:.{digits}f}"


def pcx_table(codec):
    """The codec against Pillow from the interleaved rounds of codec_rounds.py."""
    rows = ["| picture | operation | duvo MB/s | Pillow MB/s | memcpy MB/s | duvo / Pillow "
            "(median of per-round ratios) | duvo / memcpy | target: 3 x Pillow |",
            "|---|---|---|---|---|---|---|---|"]
    misses = []
    for c in codec["cases"]:
        op = c["operation"]
        if c["duvo_stores_pixels"]:
            ok = c["ratio"] >= 3
            verdict = yes(ok)
            if not ok:
                misses.append(f"PCX {op} {c['picture']}: {c['ratio']:.1f} x Pillow")
        else:
            op += " (duvo stores no pixel: no verdict)"
            verdict = "—"
        rows.append(f"| {c['picture']} | {op} | {c['duvo_mb_s']:.0f} | "
                    f"{c['pillow_mb_s']:.0f} | {c['memcpy_mb_s']:.0f} | {c['ratio']:.2f} | "
                    f"{c['duvo_mb_s'] / c['memcpy_mb_s']:.3f} | {verdict} |")
    parts = []
    same = True
    for size in ("320x240", "4096x4096"):
        f = codec[size]
        same = same and f["duvo_crc"] == f["pillow_crc"]
        parts.append(f"{size} duvo {f['duvo_file_bytes']:.0f} bytes, Pillow "
                     f"{f['pillow_file_bytes']} bytes")
    sizes = (f"Encoded sizes: {'; '.join(parts)}. Both sides coded the same pictures "
             f"(CRC-32 of the pixels {'equal' if same else '**DIFFERENT**'}). Measured "
             f"interleaved, {codec['rounds']} rounds of duvo then Pillow on each case.")
    return rows, sizes, misses


def brush_table(g):
    names = ["freehand_line", "disc_stamp", "capsule_stamp", "dot_grid_stamp",
             "shaded_ball_stamp", "radial_spray_drips", "radial_spray_wide",
             "trail_spray", "confetti_spray", "speckle_spray", "blend_spray",
             "bubble_brush", "color_bubble_brush", "rimmed_bubble_brush", "fuzz_brush",
             "block_brush"]
    moving = {"freehand_line", "capsule_stamp", "trail_spray"}
    floor = g["BM_empty_step"]["step"] * 1e6
    rows = ["| brush | pointer | µs a step | µs over an empty step | steps a second |",
            "|---|---|---|---|---|"]
    rows.append(f"| (a poll alone, nothing drawn or presented) | still | "
                f"{g['BM_poll_only']['step'] * 1e6:.3f} | | |")
    rows.append(f"| (an empty step: hide, show, poll, present) | still | {floor:.2f} | 0 | "
                f"{1 / g['BM_empty_step']['step']:.0f} |")
    for n in names:
        s = g[f"BM_{n}"]["step"]
        rows.append(f"| `{n.replace('_drips', '').replace('_wide', '')}`"
                    f"{' (12, 22, drips)' if n.endswith('drips') else ''}"
                    f"{' (35, 35)' if n.endswith('wide') else ''} | "
                    f"{'moving' if n in moving else 'still'} | {s * 1e6:.2f} | "
                    f"{s * 1e6 - floor:.2f} | {1 / s:.0f} |")
    return rows


def micros(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def undo_table(g, mem):
    rows = ["| what | figure | target | target met |", "|---|---|---|---|"]
    misses = []

    def row(what, value, text, limit, target):
        met = value is not None and value < limit
        rows.append(f"| {what} | {text} | {target} | {yes(met)} |")
        if not met:
            misses.append(what)

    for op in ("undo", "redo"):
        for name, what in (("whole_page", "a whole-page step"), ("stroke", "a stroke")):
            t = micros(g[f"BM_{op}_{name}"])
            row(f"{op} of {what}, the main menu waiting", t, f"{t:.1f} µs", 1000,
                "under 1 ms")
    h = g["BM_history_of_100_strokes"]
    row("the history of 100 strokes", h["history_bytes"],
        f"{h['history_bytes'] / 1024:.1f} KiB ({h['bytes_a_stroke']:.0f} bytes a "
        f"stroke; the first changed {h['pixels_a_stroke']:.0f} pixels)", 2 * MIB,
        "under 2 MiB")
    if "error" in mem:
        rows.append(f"| peak memory in the real window | n/a: {mem['error']} | "
                    "under 16 MiB | n/a |")
        return rows, misses
    rows.append(f"| peak memory in the real window, the main menu waiting at start | "
                f"{mem['start_mib']:.1f} MiB | | |")
    n = mem["steps"]
    row(f"peak memory in the real window after {n} airbrush strokes (a full history)",
        mem["strokes_mib"], f"{mem['strokes_mib']:.1f} MiB", 16, "under 16 MiB")
    rows.append(f"| peak memory in the real window after {n} loads of noise pictures "
                f"(a full history of whole-page steps, see below) | "
                f"{mem['pages_mib']:.1f} MiB | (none) | |")
    return rows, misses


def replace_block(text, begin, end, lines):
    if begin in text and end in text:
        head, rest = text.split(begin, 1)
        return head + "\n".join(lines) + rest.split(end, 1)[1]
    return text.rstrip("\n") + "\n\n" + "\n".join(lines) + "\n"


def poll_table(d):
    rows = ["| renderer | pointer | polls a second | CPU, % of one core |", "|---|---|---|---|"]
    for key, r in d.get("poll_rate", {}).items():
        path, state = key.split("; ")
        rows.append(f"| {path} | {state} | {fmt(r.get('polls_per_s'))} | "
                    f"{fmt(r.get('cpu_percent'), 2)} |")
    return rows


def desktop_tables(d):
    med = d["medians"]
    rows = ["| program | renderer | runs | ready, ms | window mapped, ms | idle, % core | "
            "drag, % core | peak memory, MiB |", "|---|---|---|---|---|---|---|---|"]
    for m in med:
        err = f" ({'; '.join(m['errors'])})" if m["errors"] else ""
        rows.append(f"| {m['program']} | {m['path']} | {m['good_runs']}{err} | "
                    f"{fmt(m['ready_ms'], 0)} | {fmt(m['mapped_ms'], 0)} | "
                    f"{fmt(m['idle_percent'], 2)} | {fmt(m['drag_percent'], 1)} | "
                    f"{fmt(m['peak_mib'], 1)} |")

    def get(name, path):
        for m in med:
            if m["program"] == name and m["path"] == path:
                return m
        return None

    targets = ["| target | renderer | duvo | best peer (same renderer) | duvo / best peer "
               "| target met | better than every peer |", "|---|---|---|---|---|---|---|"]
    misses = []
    limits = {"idle_percent": ("waiting with a tool picked under 0.1 % of a core",
                               {"default renderer": 0.1, "software": 0.1}),
              "drag_percent": ("a drag under 2 % (software), 5 % (default)",
                               {"default renderer": 5.0, "software": 2.0}),
              "ready_ms": ("the title on screen within 60 ms",
                           {"default renderer": 60.0, "software": 60.0}),
              "peak_mib": ("peak memory under 12 MiB (software)",
                           {"default renderer": None, "software": 12.0})}
    for key, (label, by_path) in limits.items():
        for path, limit in by_path.items():
            duvo = get("duvo", path)
            if duvo is None or duvo[key] is None:
                continue
            peers = [get(p, path) or get(p, "GTK") for p in PEERS]
            peers = [p for p in peers if p and p[key] is not None]
            best = min(peers, key=lambda p: p[key]) if peers else None
            met = limit is None or duvo[key] < limit
            better = all(duvo[key] < p[key] for p in peers)
            ratio = f"{duvo[key] / best[key]:.2f}" if best and best[key] else "n/a"
            if not met or not better:
                misses.append(f"{label.split(' under')[0].split(' within')[0]} ({path})")
            targets.append(f"| {label} | {path} | {duvo[key]:.{2 if key == 'idle_percent' else 1}f} "
                           f"| {best['program'] + ' ' + format(best[key], '.2f') if best else 'n/a'} "
                           f"| {ratio} | {'—' if limit is None else yes(met)} | {yes(better)} |")
    return rows, targets, misses


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--results", required=True)
    ap.add_argument("--readme", required=True)
    ap.add_argument("--command", required=True)
    ap.add_argument("--note", help="a sentence on the conditions of the run, such as "
                    "other work on the machine")
    args = ap.parse_args()
    g, context = google_medians(os.path.join(args.results, "google.json"))
    with open(args.readme) as f:
        text = f.read()
    made = (f"Made by `{args.command}` on {datetime.date.today().isoformat()}: "
            f"{machine()}")
    # Each block is written when its results are there, so the undo figures can be
    # measured on their own.
    if os.path.exists(os.path.join(args.results, "desktop.json")):
        lines = main_block(args, g, context, made)
        text = replace_block(text, BEGIN, END, lines)
        print("\n".join(lines))
    if os.path.exists(os.path.join(args.results, "undo_memory.json")):
        with open(os.path.join(args.results, "undo_memory.json")) as f:
            mem = json.load(f)
        rows, misses = undo_table(g, mem)
        lines = [UNDO_BEGIN, "", f"{made}; Google Benchmark medians over 3 "
                 "repetitions, one run in the real window.", ""] + rows + [
                 "", "Misses: " + ("; ".join(misses) or "none") + ".", "", UNDO_END]
        text = replace_block(text, UNDO_BEGIN, UNDO_END, lines)
        print("\n".join(lines))
    with open(args.readme, "w") as f:
        f.write(text)


def main_block(args, g, context, made):
    with open(os.path.join(args.results, "codec.json")) as f:
        codec = json.load(f)
    with open(os.path.join(args.results, "desktop.json")) as f:
        desk = json.load(f)
    pcx_rows, pcx_sizes, pcx_misses = pcx_table(codec)
    desk_rows, target_rows, desk_misses = desktop_tables(desk)
    lines = [BEGIN, "",
             f"{made}; Xvfb screen {desk['screen']}; Pillow {codec['pillow']}; "
             f"Google Benchmark library build type "
             f"{context.get('library_build_type', 'unknown')}. Medians: Google "
             f"Benchmark over 3 repetitions, the codec against Pillow over "
             f"{codec['rounds']} interleaved rounds, the windows over "
             f"{max(m['good_runs'] for m in desk['medians'])} round-robin runs of each "
             f"program." + (f" {args.note}" if args.note else ""), "",
             "### Targets", ""] + target_rows + [""]
    lines += ["Misses: " + ("; ".join(pcx_misses + desk_misses) or "none") + ". Their "
              "causes are under *Why duvo misses* below.", "",
              "### Real windows under Xvfb", ""] + desk_rows + [""]
    lines += ["### Polls a second (duvo_poll_rate, 5 s after a settling second)", ""]
    lines += poll_table(desk) + [""]
    lines += ["### PCX codec, MB of pixels a second", ""] + pcx_rows + ["", pcx_sizes, ""]
    lines += ["### One step of each brush (scripted device, 1000 steps a run)", ""]
    lines += brush_table(g) + ["", END]
    return lines


if __name__ == "__main__":
    main()
