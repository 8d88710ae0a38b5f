// List layouts, content-size fitting and the layout step.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/ui/UiInternal.h"

namespace engine::ui {

namespace {

// Gives a child of a list its place: anchors at the list's top-left corner, its own size kept,
// its top-left corner `offset` right of and below the list's top-left corner.
void PlaceChild(RectTransform& child, Vec2 size, Vec2 offset) {
    child.anchorMin = child.anchorMax = Vec2(0.0f, 1.0f);
    child.sizeDelta = size;
    child.anchoredPosition.x = offset.x + size.x * child.pivot.x;
    child.anchoredPosition.y = -(offset.y + size.y * (1.0f - child.pivot.y));
}

// Calls fn for each child a list lays out (see LayoutGroup::LayoutChildren), without collecting
// them: sizes are asked for many times a frame, nested lists inside lists.
template <class Fn>
void ForEachLayoutChild(const Object& list, Fn&& fn) {
    for (const auto& child : list.Children()) {
        if (child->IsPendingDestroy() || !child->ActiveSelf()) continue;
        if (auto* r = child->GetComponent<RectTransform>()) fn(*r);
    }
}

// Along = 0 for a row, 1 for a column.
Vec2 ListPreferredSize(const Object& list, const Padding& p, float spacing, int along) {
    const int across = 1 - along;
    Vec2 size(0.0f);
    size_t count = 0;
    ForEachLayoutChild(list, [&](const RectTransform& c) {
        const Vec2 s = c.Size();
        size[along] += s[along];
        size[across] = std::max(size[across], s[across]);
        ++count;
    });
    if (count > 0) size[along] += spacing * static_cast<float>(count - 1);
    size.x += p.left + p.right;
    size.y += p.top + p.bottom;
    return size;
}

void ArrangeList(RectTransform& self, const Padding& p, float spacing, Alignment alignment, int along) {
    const int across = 1 - along;
    const Vec2 own = self.Size();
    const Vec2 required = ListPreferredSize(self.Owner(), p, spacing, along);
    const Vec2 align = AlignmentFractions(alignment);
    // Offsets from the top-left corner, growing right and down.
    const Vec2 start{p.left, p.top};
    const Vec2 inner{own.x - p.left - p.right, own.y - p.top - p.bottom};
    float cursor = start[along] + (own[along] - required[along]) * align[along];
    ForEachLayoutChild(self.Owner(), [&](RectTransform& c) {
        const Vec2 size = c.Size();
        Vec2 offset;
        offset[along] = cursor;
        offset[across] = start[across] + (inner[across] - size[across]) * align[across];
        PlaceChild(c, size, offset);
        cursor += size[along] + spacing;
    });
}

float PreferredAlong(const Object& element, int axis, FitMode mode) {
    if (auto* group = detail::ActiveHandler<LayoutGroup>(element)) return group->PreferredSize()[axis];
    if (mode == FitMode::MinSize) return 0.0f;
    if (auto* text = detail::ActiveHandler<Text>(element))
        return axis == 0 ? text->PreferredWidth() : text->PreferredHeight();
    if (auto* image = detail::ActiveHandler<Image>(element); image && image->picture)
        return static_cast<float>(axis == 0 ? image->picture->width : image->picture->height);
    if (auto* raw = detail::ActiveHandler<RawImage>(element); raw && raw->texture)
        return static_cast<float>(axis == 0 ? raw->texture->width : raw->texture->height);
    return 0.0f;
}

// Calls fn for each active and enabled T on the object, in component order, without a list (the
// callbacks only move rectangles).
template <class T, class Fn>
void ForEachComponentOf(Object& object, Fn&& fn) {
    const auto& components = object.Components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c.IsPendingDestroy() || !c.IsA<T>()) continue;
        T& t = static_cast<T&>(c);
        if (t.IsActiveAndEnabled()) fn(t);
    }
}

// Active elements under (and including) the root, parents before children.
void CollectActive(Object& o, std::vector<Object*>& out) {
    if (o.IsPendingDestroy() || !o.ActiveSelf()) return;
    out.push_back(&o);
    for (const auto& child : o.Children()) CollectActive(*child, out);
}

// A fingerprint of everything the layout step reads under a canvas: the active tree, every
// layout rectangle, local position and scale, the components with their switches and the
// settings of fitters, lists, sliders and scroll areas, the fitted pictures and texts and the
// canvas's size. Equal fingerprints mean equal inputs, so a layout pass that changed nothing
// would change nothing again. The values are copied word by word into a kept list and compared
// as a whole: cheaper than hashing them, and never mistaken.
class LayoutFingerprint {
public:
    explicit LayoutFingerprint(std::vector<uint64_t>& words) : words(words) { words.clear(); }
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Append(&value, sizeof(T));
    }
    void AddText(const std::string& text) {
        Add(text.size());
        Append(text.data(), text.size());
    }

private:
    void Append(const void* bytes, size_t size) {
        const size_t at = words.size();
        words.resize(at + (size + 7) / 8);
        std::memcpy(words.data() + at, bytes, size);
    }
    std::vector<uint64_t>& words;
};

void Fingerprint(const Object& o, LayoutFingerprint& f) {
    const Object* self = &o;
    f.Add(self);
    f.Add(o.ActiveSelf());
    f.Add(o.IsPendingDestroy());
    if (!o.ActiveSelf() || o.IsPendingDestroy()) return;
    f.Add(o.LocalPosition());
    f.Add(o.LocalScale());
    const auto& components = o.Components();
    bool fitted = false;
    for (const auto& c : components)
        if (c->IsA<ContentSizeFitter>() && c->IsEnabled()) fitted = true;
    for (const auto& c : components) {
        const Component* component = c.get();
        f.Add(component);
        f.Add(c->IsEnabled());
        f.Add(c->IsPendingDestroy());
        if (c->IsA<RectTransform>()) {
            const auto& r = static_cast<const RectTransform&>(*c);
            f.Add(r.anchorMin);
            f.Add(r.anchorMax);
            f.Add(r.pivot);
            f.Add(r.anchoredPosition);
            f.Add(r.sizeDelta);
        } else if (c->IsA<ContentSizeFitter>()) {
            const auto& fitter = static_cast<const ContentSizeFitter&>(*c);
            f.Add(fitter.horizontalFit);
            f.Add(fitter.verticalFit);
        } else if (c->IsA<LayoutGroup>()) {
            const auto& list = static_cast<const LayoutGroup&>(*c);
            f.Add(list.padding);
            f.Add(list.spacing);
            f.Add(list.childAlignment);
        } else if (c->IsA<Text>()) {
            // Only a fitted text is measured by the layout.
            const auto& text = static_cast<const Text&>(*c);
            if (!fitted) continue;
            f.AddText(text.text);
            f.Add(text.font.get());
            f.Add(text.fontSize);
            f.Add(text.fontStyle);
            f.Add(text.richText);
            f.Add(text.lineSpacing);
            f.Add(text.horizontalOverflow);
        } else if (c->IsA<Image>()) {
            // A picture's size counts only for a fitted element (frames of an animation come and
            // go on a fixed rectangle).
            if (fitted) f.Add(static_cast<const Image&>(*c).picture.get());
        } else if (c->IsA<RawImage>()) {
            if (fitted) f.Add(static_cast<const RawImage&>(*c).texture.get());
        } else if (c->IsA<Slider>()) {
            const auto& slider = static_cast<const Slider&>(*c);
            f.Add(slider.Value());
            f.Add(slider.minValue);
            f.Add(slider.maxValue);
            f.Add(slider.wholeNumbers);
            f.Add(slider.direction);
            f.Add(slider.fillRect.Get());
            f.Add(slider.handleRect.Get());
        } else if (c->IsA<ScrollRect>()) {
            const auto& scroll = static_cast<const ScrollRect&>(*c);
            f.Add(scroll.content.Get());
            f.Add(scroll.viewport.Get());
            f.Add(scroll.horizontal);
            f.Add(scroll.vertical);
        }
    }
    f.Add(o.Children().size());
    for (const auto& child : o.Children()) Fingerprint(*child, f);
}

void CanvasFingerprint(Canvas& canvas, const Font* uiFont, std::vector<uint64_t>& out) {
    LayoutFingerprint f(out);
    f.Add(canvas.Size());
    f.Add(canvas.Scale());
    f.Add(uiFont);
    Fingerprint(canvas.Owner(), f);
}

}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (const auto& child : Owner().Children()) {
        if (child->IsPendingDestroy() || !child->ActiveSelf()) continue;
        if (auto* r = child->GetComponent<RectTransform>()) out.push_back(r);
    }
    return out;
}

Vec2 HorizontalLayoutGroup::PreferredSize() const { return ListPreferredSize(Owner(), padding, spacing, 0); }

void HorizontalLayoutGroup::ArrangeChildren() { ArrangeList(EnsureRect(Owner()), padding, spacing, childAlignment, 0); }

Vec2 VerticalLayoutGroup::PreferredSize() const { return ListPreferredSize(Owner(), padding, spacing, 1); }

void VerticalLayoutGroup::ArrangeChildren() { ArrangeList(EnsureRect(Owner()), padding, spacing, childAlignment, 1); }

Vec2 PreferredSizeOf(const Object& element) {
    return {PreferredAlong(element, 0, FitMode::PreferredSize), PreferredAlong(element, 1, FitMode::PreferredSize)};
}

// The layout step, per canvas:
//  1. widths of fitted elements, children before parents (a list is as wide as its children);
//  2. heights likewise, after the widths (a wrapped text's height depends on its width);
//  3. list layouts place their children, parents before children (sizes are final by then);
//  4. sliders place their fill and handle, scroll areas clamp their content (its size is final);
//  5. each element's local position is written from its rectangle.
//
// A canvas is laid out only when something it depends on changed: when its fingerprint equals
// the one taken after its last pass and that pass changed nothing, another pass would change
// nothing either, and it is skipped. So a steady screen does no layout, and a change is laid out
// in the same frame (and once more, to see that it settled).
void UiSystem::LayoutNow() {
    // Working lists of this thread's layout, kept so that a steady frame allocates nothing.
    thread_local std::vector<Canvas*> canvases;
    thread_local std::vector<Object*> elements;
    detail::ShownCanvases(engine, canvases);
    // The UI font is opened when a screen first shows: a scene without one (the start scene)
    // neither reads the font configuration nor opens a font.
    const FontPtr uiFont = canvases.empty() ? nullptr : resources.DefaultFont();
    // Only the shown canvases keep their state (in place: no allocation once the list is sized).
    std::erase_if(settled, [](const SettledCanvas& s) { return !std::count(canvases.begin(), canvases.end(), s.canvas); });
    for (Canvas* canvas : canvases) {
        std::vector<uint64_t>& before = fingerprintBefore;
        CanvasFingerprint(*canvas, uiFont.get(), before);
        auto state = std::find_if(settled.begin(), settled.end(), [canvas](const SettledCanvas& s) { return s.canvas == canvas; });
        if (state != settled.end() && state->inputs == before) continue;
        ++layoutPasses;
        elements.clear();
        CollectActive(canvas->Owner(), elements);
        Object* root = &canvas->Owner();

        for (int axis = 0; axis < 2; ++axis) {
            for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
                Object* e = *it;
                if (e == root) continue;
                auto* fitter = detail::ActiveHandler<ContentSizeFitter>(*e);
                if (!fitter) continue;
                const FitMode mode = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
                if (mode == FitMode::Unconstrained) continue;
                EnsureRect(*e).SetSizeWithCurrentAnchors(static_cast<Axis>(axis), PreferredAlong(*e, axis, mode));
            }
        }
        for (Object* e : elements)
            ForEachComponentOf<LayoutGroup>(*e, [](LayoutGroup& group) { group.ArrangeChildren(); });
        for (Object* e : elements) {
            ForEachComponentOf<Slider>(*e, [](Slider& slider) { slider.UpdateVisuals(); });
            ForEachComponentOf<ScrollRect>(*e, [](ScrollRect& scroll) { scroll.Clamp(); });
        }
        for (Object* e : elements) {
            if (e == root) continue;
            auto* r = e->GetComponent<RectTransform>();
            const Object* parent = e->Parent();
            if (!r || !parent) continue;
            const auto* parentRect = parent->GetComponent<RectTransform>();
            const Vec2 parentSize = parentRect ? parentRect->Size() : Vec2(0.0f);
            const Vec2 parentPivot = parentRect ? parentRect->pivot : Vec2(0.5f);
            const Vec2 aMin = parentSize * r->anchorMin;
            const Vec2 aMax = parentSize * r->anchorMax;
            const Vec2 pivotLocal = aMin + (aMax - aMin) * r->pivot + Vec2(r->anchoredPosition);
            const Vec2 fromParentPivot = pivotLocal - parentSize * parentPivot;
            e->SetLocalPosition({fromParentPivot.x, fromParentPivot.y, r->anchoredPosition.z});
        }
        // Settled when the pass changed nothing; else laid out again next time.
        std::vector<uint64_t>& after = fingerprintAfter;
        CanvasFingerprint(*canvas, uiFont.get(), after);
        if (after != before) {
            if (state != settled.end()) settled.erase(state);
        } else if (state != settled.end()) {
            state->inputs.swap(after);
        } else {
            settled.push_back({canvas, after});
        }
    }
}

}  // namespace engine::ui
