#!/usr/bin/env python3
"""Turns the surface in the running windows and counts what the view shows.

Run through bench/turning.sh, which starts Xvfb and the program. For each
grid size: types the counts into the panel, presses Start and waits for the
picture, then drags across the view for 2 s (2 px every 16 ms, through the
XTEST extension) while another thread captures the view window as fast as it
can. With --slider it drags a parameter's slider in the Parameters window
instead (1 px every 16 ms, a new value at each), the formula scaled by that
parameter. Prints the distinct pictures a second during the drag, the time from
release until the last picture, and the full pass's time for comparison
(surface3d-render with the same texts, the median of five runs before the drag
and five after the final picture).
"""
import ctypes
import os
import ctypes.util
import subprocess
import sys
import threading
import time
import zlib

DRAG_SECONDS = 2.0
STEP_PX = 2
STEP_SECONDS = 0.016
CAPTURE_SECONDS = 0.004  # pause between captures during the drag and near the expected end
IDLE_SECONDS = 0.1       # while the full pass is surely still drawing
SETTLE_SECONDS = 0.01    # after the release, once the full pass may be ending


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


X11 = ctypes.CDLL(ctypes.util.find_library("X11"))
XTST = ctypes.CDLL(ctypes.util.find_library("Xtst"))
X11.XInitThreads()
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XGetImage.restype = ctypes.POINTER(XImage)
X11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
X11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
X11.XFlush.argtypes = [ctypes.c_void_p]
XTST.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
XTST.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
ALL_PLANES = ctypes.c_ulong(-1).value
Z_PIXMAP = 2


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout.strip()


def window(name):
    for _ in range(200):
        found = subprocess.run(["xdotool", "search", "--name", name], capture_output=True, text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.05)
    sys.exit(f"no window named {name!r}")


def origin(win):
    # "Position: 430,40 (screen: 0)"
    for line in xdotool("getwindowgeometry", win).splitlines():
        if "Position:" in line:
            x, y = line.split()[1].split(",")
            return int(x), int(y)
    sys.exit("no window position")


class Grabber:
    """Captures the view window's 500 x 500 picture; a checksum per capture."""

    def __init__(self, win):
        self.display = X11.XOpenDisplay(None)
        self.win = win

    def grab(self):
        image = X11.XGetImage(self.display, self.win, 0, 0, 500, 500, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        size = image.contents.bytes_per_line * image.contents.height
        crc = zlib.crc32(ctypes.string_at(image.contents.data, size))
        X11.XDestroyImage(image)
        return crc

    def stable(self, quiet_seconds, timeout):
        """Waits until the picture has not changed for quiet_seconds."""
        last, since, end = self.grab(), time.monotonic(), time.monotonic() + timeout
        while time.monotonic() < end:
            time.sleep(0.02)
            now = self.grab()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet_seconds:
                return last
        return last


def set_field(panel, left, top, text):
    xdotool("mousemove", "--window", panel, left + 10, top + 10, "click", 1)
    xdotool("key", "--window", panel, "ctrl+a")
    xdotool("type", "--window", panel, text)


def full_pass_times(render, n, alfa, formula):
    """Five runs of the full pass, in seconds."""
    times = []
    for _ in range(5):
        start = time.monotonic()
        subprocess.run([render, *formula, "--segments-x", str(n), "--segments-y", str(n), "--alfa", alfa,
                        "-o", "/dev/null"], check=True, capture_output=True)
        times.append(time.monotonic() - start)
    return times


def open_slider(panel, view):
    """Opens the Parameters window with one parameter, a, scaling the
    formula; returns where its slider's handle stands (at a = 1, its right
    end) on the screen. The windows stand at the screen's corner, with no
    window manager to place them."""
    xdotool("mousemove", "--window", view, 250, 250, "click", 1)
    xdotool("key", "ctrl+p")
    parameters = window("^Parameters$")
    xdotool("mousemove", "--window", parameters, 50, 41, "click", 1)  # Add: a = 1
    time.sleep(1.0)
    # A step of 1/400 of the range -1 .. 1: a new value at every pixel the
    # handle moves, as turning has a new angle at every step of the mouse.
    set_field(parameters, 368, 31, "0.005")
    xdotool("key", "Return")
    set_field(panel, 59, 7, "4*a*exp(-x^2-y^2)")
    px, py = origin(parameters)
    return px + 282, py + 41


def measure(n, render, slider):
    panel, view = window("Control Panel"), window("Light and Shine")
    grabber = Grabber(view)
    handle = open_slider(panel, view) if slider else None
    set_field(panel, 268, 59, str(n))
    set_field(panel, 268, 85, str(n))
    xdotool("mousemove", "--window", panel, 288, 172, "click", 1)  # Start
    # A long pass shows its progress dialog after half a second; the picture
    # is there once the dialog has gone.
    time.sleep(0.7)
    while subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Drawing$"],
                         capture_output=True).returncode == 0:
        time.sleep(0.1)
    grabber.stable(1.0, 120)

    vx, vy = origin(view)
    steps = int(DRAG_SECONDS / STEP_SECONDS)
    # Timed before the drag, with nothing else of ours running, and again
    # after the final picture; the median of the ten stands for the machine
    # as it was around the drag (the window's pass is one run on the same
    # noisy cores, and the best of several would stand for a luckier one).
    alfa = "20" if slider else str(20 + STEP_PX * steps / 2).rstrip("0").rstrip(".")
    formula = ["-f", "4*a*exp(-x^2-y^2)", "--param", "a=0.5"] if slider else []
    times = full_pass_times(render, n, alfa, formula)
    full = sorted(times)[2]  # for the capturing's timing
    released = None
    frames = []  # (time, checksum)
    stop = threading.Event()

    def capture():
        # Often enough to see every picture of a 30-a-second stream; after
        # the release seldom until most of the full pass's time has gone,
        # so that capturing does not take the cores the pass needs.
        # After the release every capture takes a core from the full pass,
        # whose threads wait for each other at every block: fewer captures,
        # each yielding to the program, and the final picture still timed
        # to 10 ms.
        g = Grabber(view)
        yielded = False
        while not stop.is_set():
            frames.append((time.monotonic(), g.grab()))
            if released is None:
                time.sleep(CAPTURE_SECONDS)
                continue
            if not yielded:
                os.nice(10)
                yielded = True
            wake, now = released + 0.8 * full, time.monotonic()
            time.sleep(min(IDLE_SECONDS, wake - now) if now < wake else SETTLE_SECONDS)

    driver = X11.XOpenDisplay(None)
    x0, y0 = handle if slider else (vx + 150, vy + 250)
    step_px = -1 if slider else STEP_PX
    XTST.XTestFakeMotionEvent(driver, -1, x0, y0, 0)
    X11.XFlush(driver)
    time.sleep(0.2)
    capturer = threading.Thread(target=capture)
    capturer.start()
    time.sleep(0.1)
    pressed = time.monotonic()
    XTST.XTestFakeButtonEvent(driver, 1, 1, 0)
    X11.XFlush(driver)
    for i in range(1, steps + 1):
        XTST.XTestFakeMotionEvent(driver, -1, x0 + step_px * i, y0, 0)
        X11.XFlush(driver)
        next_at = pressed + i * STEP_SECONDS
        time.sleep(max(0.0, next_at - time.monotonic()))
    released = time.monotonic()
    XTST.XTestFakeButtonEvent(driver, 1, 0, 0)
    X11.XFlush(driver)

    # Long enough for the full pass after release, twice over, and quiet after.
    time.sleep(max(1.0, 2 * full))
    grabber.stable(1.0, 120)
    stop.set()
    capturer.join()

    times += full_pass_times(render, n, alfa, formula)
    full = (sorted(times)[4] + sorted(times)[5]) / 2
    final = frames[-1][1]
    during = [c for t, c in frames if pressed <= t <= released]
    changes = sum(1 for a, b in zip(during, during[1:]) if a != b)
    distinct = len(set(during))
    rate = len(frames) / (frames[-1][0] - frames[0][0])
    settled = next((t for t, c in frames if t >= released and c == final
                    and all(c2 == final for t2, c2 in frames if t2 >= t)), None)
    to_final = settled - released if settled is not None else float("nan")
    return {"changes": changes / (released - pressed), "distinct": distinct, "to_final": to_final, "full": full,
            "captures": rate}


def main():
    render = sys.argv[1]
    slider = "--slider" in sys.argv[2:]
    sizes = [int(a) for a in sys.argv[2:] if a != "--slider"] or [50, 400, 1000, 3000]
    print(f"{'N':>6} {'pictures/s':>11} {'distinct':>9} {'release->final':>15} {'full pass':>10} "
          f"{'limit':>7} {'captures/s':>11}")
    for n in sizes:
        r = measure(n, render, slider)
        limit = r["full"] + 0.1
        verdict = "ok" if r["changes"] >= 20 and r["to_final"] <= limit else "MISSED"
        print(f"{n:>6} {r['changes']:>11.1f} {r['distinct']:>9} {r['to_final']:>13.3f} s {r['full']:>8.3f} s "
              f"{limit:>5.2f} s {r['captures']:>11.0f}  {verdict}", flush=True)


if __name__ == "__main__":
    main()
