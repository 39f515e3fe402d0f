#!/usr/bin/env python3
"""duvo's PCX codec and Pillow's, measured interleaved: in each round every case runs
once on duvo's side (duvo_bench, one Google Benchmark run of that case alone) and
then once on Pillow's (in this process, on the same pictures). The figure for each
case is the median of the per-round ratios, so both sides see the same machine at
the same moments. Prints one JSON document."""
import argparse
import json
import statistics
import subprocess
import sys

import PIL

import pillow_pcx

# (picture, operation, duvo's benchmark, whether duvo stores every pixel)
CASES = [("320x240", "decode", "BM_pcx_decode_320x240", True),
         ("320x240", "encode", "BM_pcx_encode_320x240", True),
         ("4096x4096", "decode", "BM_pcx_decode_4096x4096_no_stores", False),
         ("4096x4096", "encode", "BM_pcx_encode_4096x4096", True)]
MEMCPY = {"320x240": "BM_memcpy/320", "4096x4096": "BM_memcpy/4096"}


def duvo_run(binary, name, min_time):
    """One Google Benchmark run of one benchmark: its JSON entry."""
    out = subprocess.run(
        [binary, f"--benchmark_filter=^{name}$", f"--benchmark_min_time={min_time}",
         "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"][0]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bench", required=True, help="the duvo_bench executable")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--min-time", type=float, default=0.5)
    args = ap.parse_args()
    sides = {s: pillow_pcx.Side(*map(int, s.split("x"))) for s in MEMCPY}
    rounds = {f"{s} {op}": [] for s, op, _, _ in CASES}
    memcpy = {s: [] for s in MEMCPY}
    duvo_facts = {}
    for r in range(args.rounds):
        for size, op, name, _ in CASES:
            d = duvo_run(args.bench, name, args.min_time)
            duvo_mb = d["bytes_per_second"] / 1e6
            pil_mb = sides[size].rate(op, args.min_time)
            rounds[f"{size} {op}"].append({"duvo_mb_s": duvo_mb, "pillow_mb_s": pil_mb,
                                           "ratio": duvo_mb / pil_mb})
            duvo_facts[size] = duvo_facts.get(size) or d
            print(f"round {r + 1} {size} {op}: duvo {duvo_mb:.0f}, Pillow {pil_mb:.0f} "
                  f"MB/s", file=sys.stderr, flush=True)
        for size, name in MEMCPY.items():
            memcpy[size].append(duvo_run(args.bench, name, args.min_time)
                                ["bytes_per_second"] / 1e6)
    doc = {"pillow": PIL.__version__, "rounds": args.rounds, "cases": []}
    for size, op, name, stores in CASES:
        rs = rounds[f"{size} {op}"]
        doc["cases"].append({
            "picture": size, "operation": op, "duvo_stores_pixels": stores,
            "duvo_mb_s": statistics.median(x["duvo_mb_s"] for x in rs),
            "pillow_mb_s": statistics.median(x["pillow_mb_s"] for x in rs),
            "memcpy_mb_s": statistics.median(memcpy[size]),
            "ratio": statistics.median(x["ratio"] for x in rs),
            "per_round": rs})
    for size, side in sides.items():
        doc[size] = {"pillow_file_bytes": len(side.encoded),
                     "duvo_file_bytes": duvo_facts[size].get("file_bytes"),
                     "pillow_crc": side.crc,
                     "duvo_crc": duvo_facts[size].get("picture_crc")}
    json.dump(doc, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
