#!/usr/bin/env python3
"""Reads the Google Benchmark JSON of orvex_bench and prints one table: each row's median beside
its reference's median (both from the same run, rounds interleaved), their ratio and the goal;
then the growth tables and the allocations of a steady frame."""
import json
import re
import statistics
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
FRAME_NS = 1e9 / 60  # the 16.7 ms frame of a 60 Hz display


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        # Rows run for a fixed number of frames, or timed by the clock on the wall, carry it in
        # their name ("/iterations:1200", "/real_time").
        name = re.sub(r"(/iterations:\d+|/real_time|/manual_time)+$", "", b.get("run_name", b["name"]))
        entry = runs.setdefault(name, {"times": [], "counters": {}})
        # The GL rows are the main thread's time (CPU time of the benchmark's thread): the driver's
        # own rasterising threads run beside it, and a shared machine stretches their wall time.
        time_key = "cpu_time" if name.startswith("gl/") else "real_time"
        entry["times"].append(b[time_key] * UNIT_NS[b.get("time_unit", "ns")])
        for key, value in b.items():
            if key in ("allocs_per_frame", "objects", "bytes", "frame_median_us", "frame_max_us",
                       "frame_max_over_median", "frames"):
                entry["counters"].setdefault(key, []).append(value)
    return data.get("context", {}), runs


def median(runs, name):
    entry = runs.get(name)
    return statistics.median(entry["times"]) if entry and entry["times"] else None


def spread(runs, name):
    """How far the rounds lie apart: (max - min) / median, in percent."""
    entry = runs.get(name)
    if not entry or len(entry["times"]) < 2:
        return None
    t = entry["times"]
    return 100.0 * (max(t) - min(t)) / statistics.median(t)


def counter(runs, name, key):
    entry = runs.get(name)
    values = entry["counters"].get(key) if entry else None
    return statistics.median(values) if values else None


def show_time(ns):
    if ns is None:
        return "—"
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.1f} ns"


def main():
    context, runs = load(sys.argv[1] if len(sys.argv) > 1 else "build/bench/bench.json")
    rows = []

    def ratio_row(label, project, reference, goal):
        p, r = median(runs, project), median(runs, reference)
        ratio = p / r if p is not None and r else None
        ok = None if ratio is None or goal is None else ratio <= goal
        rows.append((label, show_time(p), show_time(r), f"{ratio:.2f}×" if ratio else "—",
                     f"≤ {goal:g}×" if goal else "—", ok, spread(runs, project)))

    ratio_row("model list page of 10 entries into records", "json/model_list_page/project",
              "json/model_list_page/reference", 2.0)
    ratio_row("  beside simdjson plus the same records made by hand", "json/model_list_page/project",
              "json/model_list_page/hand_made", None)
    ratio_row("  copying those records alone", "json/model_list_page/records_copy",
              "json/model_list_page/reference", None)
    ratio_row("model detail into records", "json/model_detail/project", "json/model_detail/reference", 2.0)
    ratio_row("  beside simdjson plus the same record made by hand", "json/model_detail/project",
              "json/model_detail/hand_made", None)
    ratio_row("  copying that record alone", "json/model_detail/records_copy", "json/model_detail/reference", None)
    ratio_row("opening a cached package (128 KB)", "package/open/project", "package/open/reference", 1.2)
    ratio_row("  the same with the templates made", "package/open_and_copy/project", "package/open/reference", None)
    ratio_row("image-cache memory hit in the showcase", "image_cache_hit/project", "image_cache_hit/reference", 2.0)

    frame = median(runs, "showcase_frame/project")
    share = 100.0 * frame / FRAME_NS if frame else None
    rows.append(("showcase frame, model placed, strip open", show_time(frame), "16.7 ms frame",
                 f"{share:.3f} %" if share is not None else "—", "≤ 0.25 %",
                 None if share is None else share <= 0.25, spread(runs, "showcase_frame/project")))
    layout = median(runs, "showcase_frame/layout_step")
    layout_share = 100.0 * layout / frame if layout and frame else None
    rows.append(("  of it the UI layout step (no change: only the check)", show_time(layout), "the showcase frame",
                 f"{layout_share:.0f} %" if layout_share is not None else "—", "layout only on a change", None,
                 spread(runs, "showcase_frame/layout_step")))
    many = median(runs, "growth/placed_models/1000")
    hundred = median(runs, "growth/placed_models/100")
    growth = many / hundred if many and hundred else None
    rows.append(("  the same with 1000 placed copies", show_time(many), "100 copies: " + show_time(hundred),
                 f"{growth:.1f}× for 10× the copies" if growth else "—", "linear, ≤ 10 ms",
                 None if many is None else many <= 10e6 and growth is not None and growth <= 12.0,
                 spread(runs, "growth/placed_models/1000")))
    ratio_row("photo (read back + PNG)", "photo/project", "photo/reference", None)
    ratio_row("park navigation mesh, main thread (beside: the whole build on it)", "navmesh/main_thread/project",
              "navmesh/main_thread/whole_build", None)
    ratio_row("a firing's sound, main thread (beside: the whole decode on it)", "sound/main_thread/project",
              "sound/main_thread/whole_decode", None)
    # From the pick to the first drawn frame that shows the model, beside curl + tinygltf + a
    # minimal GL upload of the plain package (the compressed forms beside the same reference).
    for experience, forms in (("showcase", ("plain", "quantize", "meshopt", "meshopt_webp", "draco")),
                              ("fireworks", ("plain", "draco")), ("world", ("plain",))):
        for form in forms:
            ratio_row(f"time to the first model, {experience}, {form}", f"first_model/{experience}/{form}/project",
                      f"first_model/{experience}/reference", 1.2)
    # The renderer beside a minimal GL program drawing the same triangles on the same context:
    # within 1.2x of it and, for the busy scenes, under 1 ms.
    for experience, cap in (("showcase", None), ("fireworks", None), ("treasure", 1e6), ("world", 1e6)):
        project, reference = f"gl/{experience}/project", f"gl/{experience}/reference"
        p, r = median(runs, project), median(runs, reference)
        ratio = p / r if p is not None and r else None
        ok = None if ratio is None else ratio <= 1.2 and (cap is None or p <= cap)
        allocs = counter(runs, project, "allocs_per_frame")
        rows.append((f"GL frame at 1170×2532, {experience}" + (f" ({allocs:.1f} allocations)" if allocs is not None else ""),
                     show_time(p), show_time(r), f"{ratio:.2f}×" if ratio else "—",
                     "≤ 1.2×" + (" and ≤ 1 ms" if cap else ""), ok, spread(runs, project)))
    start = median(runs, "cold_start/project")
    rows.append(("cold start to \"StartSceneIsOk\"", show_time(start), "—", "—", "—", None,
                 spread(runs, "cold_start/project")))
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="utf-8") as f:
            tours = json.load(f).get("tours", {})
        showcase = tours.get("showcase-tour")
        for name in ("fireworks-tour", "treasure-tour", "world-tour"):
            kb = tours.get(name)
            peak_ratio = kb / showcase if kb and showcase else None
            rows.append((f"peak memory of the {name.replace('-', ' ')}", f"{kb / 1024:.1f} MB" if kb else "—",
                         f"showcase tour {showcase / 1024:.1f} MB" if showcase else "—",
                         f"{peak_ratio:.2f}×" if peak_ratio else "—", "≤ 1.5×",
                         None if peak_ratio is None else peak_ratio <= 1.5, None))
    ratio_row("  the same as a process of its own (the player)", "cold_start/process", "cold_start/process_reference", 1.1)
    allocs = counter(runs, "showcase_frame/project", "allocs_per_frame")
    rows.append(("allocations per steady showcase frame", f"{allocs:.1f}" if allocs is not None else "—", "—", "—",
                 "0", None if allocs is None else allocs == 0, None))

    header = ("work", "project", "reference", "ratio", "goal", "", "spread")
    print(f"orvex_bench on {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs, "
          f"load {', '.join(f'{x:.1f}' for x in context.get('load_avg', []))}; medians of interleaved rounds")
    print()
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for label, p, r, ratio, goal, ok, sp in rows:
        mark = "" if ok is None else ("met" if ok else "MISSED")
        print(f"| {label} | {p} | {r} | {ratio} | {goal} | {mark} | {'' if sp is None else f'{sp:.0f} %'} |")

    def growth_table(title, prefix, unit_name, per):
        names = sorted((n for n in runs if n.startswith(prefix + "/")), key=lambda n: int(n.rsplit("/", 1)[1]))
        if not names:
            return
        print()
        print(f"{title}")
        print()
        print(f"| {unit_name} | median | per {per} | objects | allocations per frame |")
        print("|---|---|---|---|---|")
        for n in names:
            count = int(n.rsplit("/", 1)[1])
            t = median(runs, n)
            objects = counter(runs, n, "objects")
            a = counter(runs, n, "allocs_per_frame")
            size = counter(runs, n, "bytes")
            per_value = show_time(t / count) if t else "—"
            print(f"| {count}{f' ({size / 1024:.0f} KB)' if size else ''} | {show_time(t)} | {per_value} | "
                  f"{'' if objects is None else f'{objects:.0f}'} | {'' if a is None else f'{a:.1f}'} |")

    experiences = [("showcase, model placed, strip open", "showcase_frame/project"),
                   ("fireworks while firing", "experience_frame/fireworks_firing"),
                   ("treasure hunt, 30 boxes dealt", "experience_frame/treasure_30_boxes"),
                   ("world window while walking", "experience_frame/world_walking")]
    if any(name in runs for _, name in experiences):
        print()
        print("Steady frame of each experience (goal: no allocation)")
        print()
        print("| experience | median | share of 16.7 ms | allocations per frame | objects |")
        print("|---|---|---|---|---|")
        for label, name in experiences:
            t = median(runs, name)
            a = counter(runs, name, "allocs_per_frame")
            objects = counter(runs, name, "objects")
            print(f"| {label} | {show_time(t)} | {'—' if t is None else f'{100.0 * t / FRAME_NS:.3f} %'} | "
                  f"{'—' if a is None else f'{a:.2f}'} | {'' if objects is None else f'{objects:.0f}'} |")

    tours = [("showcase", "tour_frames/showcase", None),
             ("fireworks, from the fire button", "tour_frames/fireworks_firing", 2.0),
             ("treasure hunt, from the palace's loading", "tour_frames/treasure_30_boxes", None),
             ("world window, from the park's pick", "tour_frames/world_walking", None)]
    if any(name in runs for _, name, _ in tours):
        print()
        print("The slowest frame of each tour beside its median (every frame timed, the steady ones included)")
        print()
        print("| tour | frames | median | slowest | ratio | goal | |")
        print("|---|---|---|---|---|---|---|")
        for label, name, goal in tours:
            med = counter(runs, name, "frame_median_us")
            top = counter(runs, name, "frame_max_us")
            ratio = counter(runs, name, "frame_max_over_median")
            frames = counter(runs, name, "frames")
            mark = "" if goal is None or ratio is None else ("met" if ratio <= goal else "MISSED")
            print(f"| {label} | {'—' if frames is None else f'{frames:.0f}'} | "
                  f"{'—' if med is None else show_time(med * 1e3)} | {'—' if top is None else show_time(top * 1e3)} | "
                  f"{'—' if ratio is None else f'{ratio:.1f}×'} | {'—' if goal is None else f'≤ {goal:g}×'} | {mark} |")

    growth_table("Showcase frame by placed copies of the model", "growth/placed_models", "copies", "copy")
    growth_table("Showcase frame by extra UI elements (a picture and a label each)", "growth/ui_elements", "elements",
                 "element")
    growth_table("Opening a package by its number of boxes", "growth/package_boxes", "boxes", "box")


if __name__ == "__main__":
    main()
