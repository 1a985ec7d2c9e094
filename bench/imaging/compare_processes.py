#!/usr/bin/env python3
"""Times whole processes that turn one 1680 x 2400 24-bit PNG into black and white.

Ours (one CPCL_AddImageA to "FILE,/dev/null") against Pillow, netpbm and ImageMagick on the
same file in the same run: the runs are interleaved, wall time is the median of the runs,
peak memory the largest resident size that /usr/bin/time reports. Prints a table and whether
the targets hold (at most 0.8 times Pillow's wall time, a lower peak than Pillow's, and an image
path that needs at most twice the decoded image above the process's own baseline, measured on
a 1 x 1 picture); only a failing process fails the script, since timings on a loaded machine
prove nothing.
"""
import argparse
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
        _, baseline_kib = run_once([os.path.join(args.bin, "imaging_add_image"), tiny], scratch)
        out = os.path.join(scratch, "out")
        commands = [("ours", [os.path.join(args.bin, "imaging_add_image"), image])]
        for name, command, tool in peers(image, out):
            if available(tool):
                commands.append((name, command))
            else:
                print(f"skipping {name}: {tool} is not installed")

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
    if "pillow" in median:
        fast = median["ours"] <= 0.8 * median["pillow"]
        lean = peaks["ours"] < peaks["pillow"]
        print(f"target wall <= 0.8 x pillow: {'met' if fast else 'MISSED'}; "
              f"peak below pillow: {'met' if lean else 'MISSED'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
