#!/usr/bin/env python3
"""The main job's figures, measured on a built tree:

- the time from starting scripts/demo.sh to the main chat page shown in the viewer's
  picture (its heading's colour at the main chat window's place);
- the viewer's CPU time and the bytes it sends while the desktop is idle, with a page's
  wait for changes open, over IDLE_SECONDS;
- the pictures the viewer delivers per second while an alert's popup fades in.

Usage: scripts/demo-figures.py        (it runs the demo itself and stops it again)
"""
import http.client
import os
import re
import signal
import struct
import subprocess
import sys
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BRAND = (230, 81, 0)
IDLE_SECONDS = 10
FADE_SECONDS = 3


def decode_png(data):
    """Width, height and a function giving the (r, g, b) of a pixel of an 8-bit PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6)
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line

    def pixel(x, y):
        return tuple(rows[y][x * step:x * step + 3])

    return width, height, pixel


class Viewer:
    def __init__(self, address):
        found = re.match(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)", address)
        self.port, self.token = int(found.group(1)), found.group(2)

    def get(self, path, timeout=30):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        joiner = "&" if "?" in path else "?"
        connection.request("GET", path + joiner + "token=" + self.token)
        reply = connection.getresponse()
        body = reply.read()
        stamp = reply.getheader("X-Stamp")
        connection.close()
        return reply.status, body, stamp


def brand_shown(picture):
    width, height, pixel = decode_png(picture)
    for y in range(0, height - 40, 4):
        for x in range(width // 2, width, 4):
            if pixel(x, y) == BRAND:
                return True
    return False


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                if int(stat.read().rsplit(")", 1)[1].split()[1]) == pid:
                    found.append(int(entry))
        except OSError:
            pass
    return found


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            return cmdline.read().split(b"\0")
    except OSError:
        return []


def main():
    started = time.monotonic()
    demo = subprocess.Popen([os.path.join(ROOT, "scripts", "demo.sh")], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            start_new_session=True)
    address, web_port = None, None
    for line in demo.stdout:
        line = line.strip()
        if line.startswith("http://127.0.0.1:") and "token=" in line:
            address = line
        found = re.search(r"http://127\.0\.0\.1:(\d+)/tt", line)
        if found:
            web_port = int(found.group(1))
        if line.startswith("Press Ctrl-C"):
            break
    if not address:
        print("the demo did not start")
        return 1
    threading.Thread(target=lambda: [None for _ in demo.stdout], daemon=True).start()
    viewer = Viewer(address)
    try:
        while True:
            status, picture, stamp = viewer.get("/picture.png")
            if status == 200 and brand_shown(picture):
                break
            if time.monotonic() - started > 120:
                print("the main chat page did not show within 120 s")
                return 1
            time.sleep(0.1)
        print("start of scripts/demo.sh (built) to the main chat page in the viewer: %.1f s"
              % (time.monotonic() - started))

        tool = [p for p in children(demo.pid) if b"view" in command_line(p)]
        time.sleep(3)  # the page settles
        _, _, stamp = viewer.get("/picture.png")
        before = cpu_seconds(tool[0])
        waited = time.monotonic()
        status, body, _ = viewer.get("/changes?after=" + stamp, timeout=IDLE_SECONDS + 30)
        idle = time.monotonic() - waited
        spent = cpu_seconds(tool[0]) - before
        print("idle desktop: the wait for a change ended after %.1f s with %d bytes; "
              "the viewer used %.2f s of CPU in it (%.1f %%)"
              % (idle, len(body), spent, 100 * spent / idle))

        _, _, last = viewer.get("/picture.png")
        connection = http.client.HTTPConnection("127.0.0.1", web_port, timeout=10)
        connection.request("POST", "/alert", body="KIND=buy&ROOMNO=1&NMSG=fade",
                           headers={"Content-Type": "application/x-www-form-urlencoded"})
        connection.getresponse().read()
        times = []
        begun = time.monotonic()
        while time.monotonic() - begun < FADE_SECONDS:
            asked = time.monotonic()
            viewer.get("/changes?after=" + last, timeout=60)
            if times and time.monotonic() - asked > 0.5:
                break  # the popup stands still: its entry is over
            _, _, last = viewer.get("/picture.png")
            times.append(time.monotonic())
        if len(times) > 1:
            print("while the alert's popup fades in: %d pictures in %.2f s (%.1f a second)"
                  % (len(times), times[-1] - times[0], (len(times) - 1) / (times[-1] - times[0])))
        else:
            print("after an alert: %d pictures in %.1f s" % (len(times), FADE_SECONDS))
    finally:
        os.kill(demo.pid, signal.SIGTERM)
        demo.wait(timeout=60)
    return 0


if __name__ == "__main__":
    sys.exit(main())
