#!/usr/bin/env python3
"""Draws the toolbar pictures as 32x32 PNG files (Python standard library only).

Run from anywhere: python3 resources/icons/make_toolbar_icons.py
The pictures are drawn at four times their size from simple shapes and scaled down, so edges are smooth.
The output files are committed; run the script again after changing a drawing.
"""
import math
import os
import struct
import zlib

SIZE = 32
SCALE = 4
N = SIZE * SCALE

OUTLINE = (52, 58, 64, 255)
WHITE = (255, 255, 255, 255)
PAPER = (250, 250, 246, 255)
YELLOW = (247, 201, 72, 255)
DARK_YELLOW = (196, 146, 30, 255)
BLUE = (45, 105, 190, 255)
LIGHT_BLUE = (150, 190, 235, 255)
RED = (205, 45, 45, 255)
GREEN = (40, 150, 70, 255)
GREY = (150, 155, 160, 255)
LIGHT_GREY = (215, 218, 222, 255)
BROWN = (160, 110, 60, 255)


class Canvas:
    def __init__(self):
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * N for _ in range(N)]  # premultiplied RGBA, 0..1

    def _blend(self, x, y, color):
        r, g, b, a = (c / 255.0 for c in color)
        pr, pg, pb, pa = self.px[y][x]
        self.px[y][x] = (r * a + pr * (1 - a), g * a + pg * (1 - a), b * a + pb * (1 - a), a + pa * (1 - a))

    def polygon(self, points, color):
        """Fills a polygon given in 32-unit coordinates (even-odd rule, sampled at pixel centres)."""
        pts = [(x * SCALE, y * SCALE) for x, y in points]
        ys = [p[1] for p in pts]
        y0, y1 = max(0, int(min(ys))), min(N - 1, int(max(ys)) + 1)
        for y in range(y0, y1 + 1):
            sy = y + 0.5
            xs = []
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                if (ay <= sy < by) or (by <= sy < ay):
                    xs.append(ax + (sy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(max(0, math.ceil(xs[i] - 0.5)), min(N, math.floor(xs[i + 1] - 0.5) + 1)):
                    self._blend(x, y, color)

    def rect(self, x, y, w, h, color):
        self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], color)

    def framed_rect(self, x, y, w, h, fill, line=OUTLINE, width=1.0):
        self.rect(x, y, w, h, line)
        self.rect(x + width, y + width, w - 2 * width, h - 2 * width, fill)

    def circle(self, cx, cy, r, color, steps=48):
        self.polygon([(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
                      for i in range(steps)], color)

    def ring(self, cx, cy, r, width, color, steps=48):
        outer = [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
                 for i in range(steps)]
        inner = [(cx + (r - width) * math.cos(2 * math.pi * i / steps),
                  cy + (r - width) * math.sin(2 * math.pi * i / steps)) for i in range(steps)]
        # One outline running out and back in makes the even-odd rule leave the middle empty.
        self.polygon(outer + [outer[0]] + [inner[0]] + inner[::-1], color)

    def line(self, x0, y0, x1, y1, width, color, caps=True):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], color)
        if caps:
            self.circle(x0, y0, width / 2, color, 16)
            self.circle(x1, y1, width / 2, color, 16)

    def arc(self, cx, cy, r, start_deg, end_deg, width, color, steps=24):
        pts = [(cx + r * math.cos(math.radians(start_deg + (end_deg - start_deg) * i / steps)),
                cy + r * math.sin(math.radians(start_deg + (end_deg - start_deg) * i / steps)))
               for i in range(steps + 1)]
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            self.line(ax, ay, bx, by, width, color)

    def png(self):
        rows = []
        for y in range(SIZE):
            row = bytearray([0])
            for x in range(SIZE):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SCALE):
                    for sx in range(SCALE):
                        p = self.px[y * SCALE + sy][x * SCALE + sx]
                        for i in range(4):
                            acc[i] += p[i]
                a = acc[3] / (SCALE * SCALE)
                if a > 0:
                    rgb = [min(255, round(acc[i] / acc[3] * 255)) for i in range(3)]
                else:
                    rgb = [0, 0, 0]
                row += bytes(rgb + [round(a * 255)])
            rows.append(bytes(row))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
                + chunk(b"IEND", b""))


def page(c, x=7, y=3, w=18, h=26, fold=6):
    c.polygon([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], OUTLINE)
    c.polygon([(x + 1, y + 1), (x + w - fold - 0.4, y + 1), (x + w - 1, y + fold + 0.4), (x + w - 1, y + h - 1),
               (x + 1, y + h - 1)], PAPER)
    c.polygon([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], LIGHT_GREY)


def text_lines(c, x, y, w, count, gap=3):
    for i in range(count):
        c.rect(x, y + i * gap, w - (i % 2) * 3, 1.2, GREY)


def magnifier(c, cx, cy, r):
    c.circle(cx, cy, r, (225, 240, 255, 200))
    c.ring(cx, cy, r, 2.2, OUTLINE)
    c.line(cx + r * 0.7, cy + r * 0.7, cx + r * 1.9, cy + r * 1.9, 3.2, OUTLINE)


def triangle(c, tip_x, cy, base_x, half, color):
    c.polygon([(tip_x, cy), (base_x, cy - half), (base_x, cy + half)], color)


def draw_new(c):
    page(c)
    text_lines(c, 10, 12, 12, 4)
    c.circle(23, 7, 4.5, YELLOW)
    c.ring(23, 7, 4.5, 1, DARK_YELLOW)


def draw_open(c):
    c.polygon([(3, 8), (11, 8), (13, 10), (27, 10), (27, 26), (3, 26)], DARK_YELLOW)
    c.polygon([(6, 14), (30, 14), (26, 26), (3, 26)], YELLOW)
    c.line(6, 14, 30, 14, 1, DARK_YELLOW, caps=False)


def draw_save(c):
    c.framed_rect(4, 4, 24, 24, BLUE)
    c.rect(9, 5, 14, 9, WHITE)
    c.rect(18, 6, 3, 6, BLUE)
    c.framed_rect(8, 18, 16, 10, LIGHT_GREY)


def draw_delete(c):
    c.line(8, 8, 24, 24, 5, RED)
    c.line(24, 8, 8, 24, 5, RED)


def draw_print(c):
    c.framed_rect(9, 3, 14, 10, PAPER)
    c.framed_rect(3, 12, 26, 12, GREY)
    c.circle(25, 16, 1.3, GREEN)
    c.framed_rect(8, 20, 16, 9, PAPER)
    text_lines(c, 10, 23, 12, 2)


def draw_preview(c):
    page(c, 4, 3, 18, 24)
    text_lines(c, 7, 10, 11, 4)
    magnifier(c, 19, 18, 5.5)


def draw_first(c):
    c.rect(8, 8, 3.5, 16, BLUE)
    triangle(c, 11.5, 16, 24, 8, BLUE)


def draw_prior(c):
    triangle(c, 9, 16, 22, 8, BLUE)


def draw_next(c):
    triangle(c, 23, 16, 10, 8, BLUE)


def draw_last(c):
    triangle(c, 20.5, 16, 8, 8, BLUE)
    c.rect(20.5, 8, 3.5, 16, BLUE)


def draw_search(c):
    magnifier(c, 13, 13, 8)


def draw_findnext(c):
    magnifier(c, 11, 11, 7)
    triangle(c, 30, 24, 22, 6, GREEN)
    c.rect(16, 22, 6, 4, GREEN)


def draw_return(c):
    c.arc(16, 16, 9, -90, 150, 3.5, GREEN)
    triangle(c, 6, 6, 16, 7, GREEN)
    c.polygon([(6, 6), (16, 0), (16, 12)], GREEN)


def draw_exit(c):
    c.framed_rect(5, 3, 16, 26, BROWN)
    c.polygon([(5, 3), (14, 7), (14, 31), (5, 29)], DARK_YELLOW)
    c.circle(12, 17, 1.2, OUTLINE)
    c.rect(18, 14.5, 8, 3, RED)
    triangle(c, 31, 16, 25, 6, RED)


def draw_help(c):
    c.circle(16, 16, 13, BLUE)
    c.arc(16, 12, 4.5, 180, 405, 3, WHITE)
    c.line(19.2, 15.2, 16, 18.5, 3, WHITE)
    c.circle(16, 24, 2, WHITE)


def draw_cancel(c):
    c.ring(16, 16, 12, 3.5, RED)
    c.line(8, 24, 24, 8, 3.5, RED, caps=False)


def draw_cut(c):
    c.line(10, 4, 20, 20, 2.5, GREY)
    c.line(22, 4, 12, 20, 2.5, GREY)
    c.ring(9, 24, 5, 2.2, OUTLINE)
    c.ring(23, 24, 5, 2.2, OUTLINE)


def draw_copy(c):
    page(c, 3, 3, 16, 20, 5)
    text_lines(c, 6, 10, 9, 3)
    page(c, 13, 9, 16, 20, 5)
    text_lines(c, 16, 16, 9, 3)


def draw_paste(c):
    c.framed_rect(5, 5, 22, 25, BROWN)
    c.framed_rect(11, 2, 10, 6, GREY)
    c.framed_rect(9, 10, 14, 16, PAPER)
    text_lines(c, 11, 14, 10, 3)


def draw_modify(c):
    page(c, 4, 3, 18, 25)
    text_lines(c, 7, 10, 11, 4)
    c.polygon([(26, 6), (30, 10), (15, 25), (11, 21)], YELLOW)
    c.polygon([(26, 6), (30, 10), (28, 12), (24, 8)], RED)
    c.polygon([(11, 21), (15, 25), (9, 27)], OUTLINE)


def draw_calculator(c):
    c.framed_rect(6, 2, 20, 28, GREY)
    c.framed_rect(9, 5, 14, 6, (205, 230, 200, 255))
    for row in range(4):
        for col in range(3):
            c.rect(9 + col * 5, 14 + row * 4, 4, 3, WHITE if (row, col) != (3, 2) else RED)


def draw_pdf(c):
    page(c, 5, 3, 18, 25)
    text_lines(c, 8, 10, 11, 2)
    c.framed_rect(12, 17, 17, 10, RED, RED)
    # "PDF" as three blocky letters on the red band.
    for x in (14, 19, 24):
        c.rect(x, 19, 1.5, 6, WHITE)
    c.rect(14, 19, 3.5, 1.5, WHITE)
    c.rect(14, 21.5, 3.5, 1.5, WHITE)
    c.rect(17, 19, 1.5, 4, WHITE)
    c.rect(19, 19, 3, 1.5, WHITE)
    c.rect(19, 23.5, 3, 1.5, WHITE)
    c.rect(21.5, 20, 1.5, 4, WHITE)
    c.rect(24, 19, 4, 1.5, WHITE)
    c.rect(24, 21.5, 3, 1.5, WHITE)


def draw_text(c):
    page(c, 7, 3, 18, 26)
    text_lines(c, 10, 9, 12, 6)
    c.framed_rect(3, 19, 12, 10, BLUE, BLUE)
    c.rect(5, 21, 8, 1.5, WHITE)
    c.rect(8.25, 21, 1.5, 6.5, WHITE)


# imgPicture index -> (file name, drawing); the toolbar routine copies them by these numbers.
PICTURES = {
    0: ("new", draw_new), 1: ("open", draw_open), 2: ("save", draw_save), 3: ("delete", draw_delete),
    4: ("print", draw_print), 5: ("preview", draw_preview), 6: ("movefirst", draw_first),
    7: ("moveprior", draw_prior), 8: ("movenext", draw_next), 9: ("movelast", draw_last),
    10: ("search", draw_search), 11: ("findnext", draw_findnext), 12: ("return", draw_return),
    13: ("exit", draw_exit), 14: ("help", draw_help), 15: ("cancel", draw_cancel), 17: ("cut", draw_cut),
    18: ("copy", draw_copy), 19: ("paste", draw_paste), 21: ("modify", draw_modify),
    22: ("pdf", draw_pdf), 23: ("text", draw_text), 26: ("calculator", draw_calculator),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "toolbar")
    os.makedirs(folder, exist_ok=True)
    for _, (name, draw) in sorted(PICTURES.items()):
        canvas = Canvas()
        draw(canvas)
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main()
