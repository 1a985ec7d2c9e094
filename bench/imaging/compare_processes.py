#!/usr/bin/env python3
"""Times the image path against Pillow, netpbm and ImageMagick on one 1680 x 2400 24-bit PNG.

- The conversion alone: our dithering of the decoded pixels (the benchmark imaging_dither_bench),
  and its grey values alone, against Pillow's convert('1') of the same pixels, decoded
  beforehand; best of the runs.
- Whole processes: ours (one CPCL_AddImageA to "FILE,/dev/null") against the three tools on the
  same file in the same run: the runs are interleaved, wall time is the median of the runs, peak
  memory the largest resident size that /usr/bin/time reports.
- Height: ours on the same picture 10 times as tall (1680 x 24000), whose peak shows what the
  image path holds per row.
Prints tables and whether the targets hold (the conversion at most half of Pillow's, the whole
process at most 0.4 times Pillow's wall time, a lower peak than Pillow's, and an image path that
needs at most twice the decoded image above the process's own baseline, measured on a 1 x 1
picture); only a failing process fails the script, since timings on a loaded machine prove
nothing.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1680, 2400
DECODED_MIB = WIDTH * HEIGHT * 3 / 2**20
TIME = "/usr/bin/time"
# Debian's interpreter, which has python3-pil, whatever python3 comes first on PATH.
PYTHON_WITH_PIL = "/usr/bin/python3"
# The real ImageMagick, not whatever "convert" comes first on PATH.
CONVERT = "/usr/bin/convert"


def peers(image, out):
    pillow = ("from PIL import Image; import sys; "
              "Image.open(sys.argv[1]).convert('1').save(sys.argv[2])")
    return [
        ("pillow", [PYTHON_WITH_PIL, "-c", pillow, image, out + ".png"], PYTHON_WITH_PIL),
        ("netpbm", ["sh", "-c", 'pngtopam "$1" | ppmtopgm | pamditherbw -fs > "$2"', "sh",
                    image, out + ".pbm"], "pngtopam"),
        ("imagemagick", [CONVERT, image, "-dither", "FloydSteinberg", "-monochrome",
                         out + ".pbm"], CONVERT),
    ]


def available(tool):
    return os.path.isfile(tool) if os.path.isabs(tool) else shutil.which(tool) is not None


def run_once(command, scratch):
    report = os.path.join(scratch, "peak")
    start = time.perf_counter()
    done = subprocess.run([TIME, "-f", "%M", "-o", report] + command,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} failed ({done.returncode}): {done.stderr.strip()}")
    with open(report) as f:
        peak_kib = int(f.read().split()[-1])
    return wall, peak_kib


def conversion_alone(bin_dir, image, runs):
    """Milliseconds for one conversion of the decoded pixels: ours, our grey values, Pillow's."""
    bench = os.path.join(bin_dir, "imaging_dither_bench")
    done = subprocess.run([bench, "--benchmark_filter=BM_DitherStreaming|BM_GreyValues",
                           "--benchmark_format=json", "--benchmark_repetitions=%d" % runs],
                          check=True, stdout=subprocess.PIPE, text=True)
    results = json.loads(done.stdout)["benchmarks"]

    def best(name):
        return min(b["real_time"] for b in results
                   if b["run_name"] == name and b.get("run_type") == "iteration")
    pillow = ("from PIL import Image; import sys, time\n"
              "im = Image.open(sys.argv[1]); im.load(); best = 1e9\n"
              "for _ in range(int(sys.argv[2])):\n"
              "    t = time.perf_counter(); im.convert('1'); best = min(best, time.perf_counter() - t)\n"
              "print(best * 1000)")
    done = subprocess.run([PYTHON_WITH_PIL, "-c", pillow, image, str(runs)], check=True,
                          stdout=subprocess.PIPE, text=True)
    return best("BM_DitherStreaming"), best("BM_GreyValues"), float(done.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", required=True, help="folder of imaging_add_image and imaging_make_photo")
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="imaging-bench-") as scratch:
        image = os.path.join(scratch, "photo.png")
        tiny = os.path.join(scratch, "tiny.png")
        make_photo = os.path.join(args.bin, "imaging_make_photo")
        subprocess.run([make_photo, image, str(WIDTH), str(HEIGHT)], check=True)
        subprocess.run([make_photo, tiny, "1", "1"], check=True)
        tall = os.path.join(scratch, "tall.png")
        subprocess.run([make_photo, tall, str(WIDTH), str(10 * HEIGHT)], check=True)
        conversion = None
        if available(PYTHON_WITH_PIL):
            ours_ms, grey_ms, pillow_ms = conversion_alone(args.bin, image, args.runs)
            conversion = ours_ms / pillow_ms
            print(f"conversion alone, decoded pixels: ours {ours_ms:.1f} ms (grey values "
                  f"{grey_ms:.1f} ms, diffusion and packing {ours_ms - grey_ms:.1f} ms), "
                  f"Pillow convert('1') {pillow_ms:.1f} ms ({conversion:.2f}x)")
        _, baseline_kib = run_once([os.path.join(args.bin, "imaging_add_image"), tiny], scratch)
        out = os.path.join(scratch, "out")
        commands = [("ours", [os.path.join(args.bin, "imaging_add_image"), image])]
        for name, command, tool in peers(image, out):
            if available(tool):
                commands.append((name, command))
            else:
                print(f"skipping {name}: {tool} is not installed")

        tall_wall, tall_kib = run_once([os.path.join(args.bin, "imaging_add_image"), tall], scratch)
        walls = {name: [] for name, _ in commands}
        peaks = {name: 0 for name, _ in commands}
        for name, command in commands:  # one warm-up each, for the page cache
            run_once(command, scratch)
        for _ in range(args.runs):
            for name, command in commands:
                wall, peak = run_once(command, scratch)
                walls[name].append(wall)
                peaks[name] = max(peaks[name], peak)

    median = {name: statistics.median(values) * 1000 for name, values in walls.items()}
    print(f"{'process':<12} {'median ms':>10} {'min ms':>8} {'peak MiB':>9} {'vs pillow':>10}")
    for name, _ in commands:
        ratio = f"{median[name] / median['pillow']:.2f}x" if "pillow" in median else "-"
        print(f"{name:<12} {median[name]:>10.1f} {min(walls[name]) * 1000:>8.1f} "
              f"{peaks[name] / 1024:>9.1f} {ratio:>10}")
    image_path = (peaks["ours"] - baseline_kib) / 1024
    print(f"image path: {image_path:.1f} MiB above the process baseline of "
          f"{baseline_kib / 1024:.1f} MiB = {image_path / DECODED_MIB:.2f} x the decoded image "
          f"({DECODED_MIB:.1f} MiB): {'met' if image_path <= 2 * DECODED_MIB else 'MISSED'}")
    print(f"1680 x {10 * HEIGHT}: {tall_wall * 1000:.0f} ms, peak {tall_kib / 1024:.1f} MiB, "
          f"{(tall_kib - baseline_kib) / 1024:.1f} MiB above the baseline (the picture: "
          f"{10 * DECODED_MIB:.0f} MiB decoded, {WIDTH // 8 * 10 * HEIGHT / 2**20:.1f} MiB "
          f"as rows of one bit a dot)")
    if conversion is not None:
        print(f"target conversion <= 0.5 x pillow: {'met' if conversion <= 0.5 else 'MISSED'}")
    if "pillow" in median:
        fast = median["ours"] <= 0.4 * median["pillow"]
        lean = peaks["ours"] < peaks["pillow"]
        print(f"target wall <= 0.4 x pillow: {'met' if fast else 'MISSED'}; "
              f"peak below pillow: {'met' if lean else 'MISSED'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
