"""The newcomer's PNG in the real window: a photograph PNG made elsewhere loads in
the nearest of the sheet's colours, its transparent band leaving the canvas alone,
and the canvas saved as pic.png reads in another program as the screen shows it.
Driven by duvo_e2e.py (case png), whose Run and helpers it is given."""

import os

from PIL import Image

PHOTO_W, PHOTO_H, CLEAR_COLUMNS = 120, 80, 10


def nearest_index(palette, rgb, cache):
    """The weighted "redmean" distance of the program's loads, the lowest index on a
    tie, worked out here on its own."""
    if rgb not in cache:
        r, g, b = rgb
        best, best_d = 0, None
        for i, (pr, pg, pb) in enumerate(palette):
            m = (r + pr) // 2
            d = (((512 + m) * (r - pr) ** 2) >> 8) + 4 * (g - pg) ** 2 + \
                (((767 - m) * (b - pb) ** 2) >> 8)
            if best_d is None or d < best_d:
                best, best_d = i, d
        cache[rgb] = best
    return cache[rgb]


def photograph(path):
    """Smooth shading of many colours, its left columns fully transparent."""
    pixels = [((x * 2) % 256, (y * 3) % 256, (x + y) % 256,
               0 if x < CLEAR_COLUMNS else 255)
              for y in range(PHOTO_H) for x in range(PHOTO_W)]
    image = Image.new("RGBA", (PHOTO_W, PHOTO_H))
    image.putdata(pixels)
    image.save(path)
    return pixels


def run_case(run, h):
    """h: duvo_e2e's helpers (check, open_prompt, close_to, FILE_MENU, ...)."""
    run.title_and_key()
    run.press(39, h.FILE_MENU)

    pixels = photograph(os.path.join(run.cwd, "photo.png"))
    h.open_prompt(run, 39, "load a photograph")
    run.app.type("photo.png")
    run.app.key("Return")
    cache = {}
    for y in range(PHOTO_H):
        for x in range(PHOTO_W):
            r, g, b, a = pixels[y * PHOTO_W + x]
            if a >= 128:
                run.canvas[y * h.PAGE_W + x] = run.sheet.rgb[
                    nearest_index(run.sheet.rgb, (r, g, b), cache)]
    run.wait_menu(h.FILE_MENU, "after loading photo.png")
    run.shot("loaded-photo")

    # Saved over the name the load left in the field.
    h.open_prompt(run, 47, "save as PNG")
    run.app.type("pic.png")
    run.app.key("space", "Return")
    run.wait_menu(h.FILE_MENU, "after saving pic.png")
    path = os.path.join(run.cwd, "pic.png")
    h.check(h.wait_until(lambda: os.path.exists(path), 5), "the save wrote no pic.png")
    with Image.open(path) as saved:
        h.check(saved.mode == "P" and saved.size == (h.PAGE_W, h.PAGE_H),
                f"pic.png is {saved.mode} {saved.size}, not a 320 x 240 palette picture")
        shown = list(saved.convert("RGB").getdata())
    bad = [(i % h.PAGE_W, i // h.PAGE_W) for i in range(h.PAGE_W * h.PAGE_H)
           if not h.close_to(shown[i], run.canvas[i])]
    h.check(not bad, f"pic.png differs from the canvas on screen, e.g. at {bad[:3]}")
    run.press(42)
    run.end("quit after the PNGs")
