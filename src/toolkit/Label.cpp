#include "toolkit/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "toolkit/Renderer.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"
#include "toolkit/TextLayout.h"

namespace tk {
std::string FontCache::resolve(const std::string& name) const {
    std::string path = m_resources.fullPath(name);
    if (path.empty() && name.find('.') == std::string::npos) path = m_resources.fullPath(name + ".ttf");
    if (path.empty() && !m_fallback.empty()) path = m_resources.fullPath(m_fallback);
    if (path.empty() && !m_fallback.empty()) path = m_resources.fullPath("fonts/" + m_fallback);
    return path;
}

FontCache::~FontCache() { clear(); }

TTF_Font* FontCache::get(const std::string& name, int pixelSize) {
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 2000);
    auto key = std::make_pair(name, pixelSize);
    auto& cache = m_fonts;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string path = resolve(name);
    TTF_Font* font = nullptr;
    if (const File* file = path.empty() ? nullptr : fileAt(path))
        font = TTF_OpenFontRW(SDL_RWFromConstMem(file->data, int(file->size)), 1, pixelSize);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    cache.emplace(key, font);
    return font;
}

const FontCache::File* FontCache::fileAt(const std::string& path) {
    // Read once into memory and shared by every size: FreeType reads a
    // face's tables and glyphs piecemeal, and from a file each piece costs
    // a seek and a read (thousands of system calls at a start).
    if (auto it = m_files.find(path); it != m_files.end()) return it->second.data ? &it->second : nullptr;
    File file;
    file.data = SDL_LoadFile(path.c_str(), &file.size);
    auto& kept = m_files.emplace(path, file).first->second;
    return kept.data ? &kept : nullptr;
}

void FontCache::clear() {
    for (auto& [key, font] : m_fonts)
        if (font) TTF_CloseFont(font);
    m_fonts.clear();
    // The fonts read from these are closed now.
    for (auto& [path, file] : m_files) SDL_free(file.data);
    m_files.clear();
}

std::shared_ptr<Label> Label::createWithTTF(Runtime& runtime, const std::string& text, const std::string& fontFile,
                                            float fontSize) {
    return createWithTTF(runtime, text, fontFile, fontSize, 0, TextAlign::Left);
}

std::shared_ptr<Label> Label::createWithTTF(Runtime& runtime, const std::string& text, const std::string& fontFile,
                                            float fontSize, float wrapWidth, TextAlign align) {
    auto l = std::make_shared<Label>(runtime);
    l->m_font = fontFile;
    l->m_fontSize = fontSize;
    l->m_wrapWidth = wrapWidth;
    l->m_align = align;
    l->m_text = text;
    l->rasterise();
    return l;
}

std::shared_ptr<Label> Label::createWithSystemFont(Runtime& runtime, const std::string& text,
                                                   const std::string& fontName, float fontSize) {
    return createWithTTF(runtime, text, fontName, fontSize);
}

Label::Label(Runtime& runtime) : m_runtime(&runtime) { setAnchorPoint({0.5f, 0.5f}); }

Label::~Label() {
    releaseTexture();
    if (m_surface) SDL_FreeSurface(m_surface);
}

void Label::releaseTexture() {
    // A texture outlives nothing: once its renderer is gone it is gone too.
    if (!m_textureOwner.expired()) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_stretched) SDL_DestroyTexture(m_stretched);
    }
    m_texture = m_stretched = nullptr;
    m_stretchedW = m_stretchedH = 0;
    m_textureOwner.reset();
}

void Label::setString(const std::string& text) {
    if (text == m_text && m_rasterScale > 0) return;
    m_text = text;
    rasterise();
}

void Label::setMaxLineWidth(float width) {
    if (setIfChanged(m_wrapWidth, width)) rasterise();
}

void Label::setAlignment(TextAlign align) {
    if (setIfChanged(m_align, align)) rasterise();
}

void Label::rasterise() {
    releaseTexture();
    if (m_surface) SDL_FreeSurface(m_surface);
    m_surface = nullptr;
    m_pixelW = m_pixelH = 0;
    m_keptSize = {};
    m_lines = 0;
    m_lastLineEnd = 0;
    // A label is measured when it is made, before it joins any tree, so it
    // takes the scale and the fonts of the runtime it was made for.
    Runtime& runtime = *m_runtime;
    float scale = runtime.director().pixelScale();
    m_rasterScale = scale;
    if (m_font.empty()) m_font = runtime.fonts().fallback();
    // SDL_ttf stops at an embedded NUL; so does the label.
    std::string text(m_text.c_str());
    if (text.empty()) {
        setContentSize(Size(0, 0));
        requestRedraw();
        return;
    }
    const float size = m_fontSize * runtime.fonts().textScale();
    TTF_Font* font = runtime.fonts().get(m_font, int(std::lround(size * scale)));
    if (!font) {
        setContentSize(Size(0, 0));
        return;
    }
    int align = m_align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                : m_align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_LEFT;
    TTF_SetFontWrappedAlign(font, align);
    // Lines break where they break at one pixel per design unit, whatever
    // the scale: the layout a screen measured stays when the window changes.
    std::vector<TextLine> lines;
    if (m_wrapWidth > 0) {
        TTF_Font* reference = runtime.fonts().get(m_font, int(std::lround(size)));
        lines = wrapText(reference ? reference : font, text, int(std::floor(m_wrapWidth)));
    } else {
        lines = wrapText(font, text, 0);
    }
    std::string shown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) shown += '\n';
        shown.append(text, lines[i].begin, lines[i].end - lines[i].begin);
    }
    SDL_Color white{255, 255, 255, 255};
    bool multiLine = lines.size() > 1;
    // SDL_ttf drops an empty last line; a blank keeps it (an edit box's
    // caret after a line break stands on it).
    if (multiLine && lines.back().begin == lines.back().end) shown += ' ';
    SDL_Surface* s = multiLine ? TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), white, 0)
                               : TTF_RenderUTF8_Blended(font, shown.c_str(), white);
    if (!s) {
        setContentSize(Size(0, 0));
        return;
    }
    m_surface = s;
    m_pixelW = s->w;
    m_pixelH = s->h;
    m_lines = int(lines.size());
    const TextLine& last = lines.back();
    m_lastLineEnd = multiLine ? textAdvance(font, std::string_view(text).substr(last.begin, last.end - last.begin)) / scale
                              : s->w / scale;
    setContentSize(Size(s->w / scale, s->h / scale));
    requestRedraw();
}

SDL_Texture* Label::textureFor(Renderer& renderer, int width, int height) {
    if (!renderer.owns(m_textureOwner)) {
        releaseTexture();
        m_textureOwner = renderer.token();
    }
    bool own = width == m_pixelW && height == m_pixelH;
    if (own && m_texture) return m_texture;
    if (!own && m_stretched && m_stretchedW == width && m_stretchedH == height) return m_stretched;
    if (!m_surface) {
        // The pixels went with the first texture; this one needs them again.
        rasterise();
        m_textureOwner = renderer.token();
        if (!m_surface) return nullptr;
    }
    if (own) {
        // Made as a picture is (its pixels stay readable), not from the
        // surface: a copy into a surface we hold can read it.
        m_texture = renderer.createTexture(m_surface, nullptr, m_pixelW, m_pixelH, &m_ink);
    } else {
        if (m_stretched) SDL_DestroyTexture(m_stretched);
        m_stretched = renderer.createTexture(m_surface, nullptr, width, height, &m_stretchedInk);
        m_stretchedW = m_stretched ? width : 0;
        m_stretchedH = m_stretched ? height : 0;
    }
    return own ? m_texture : m_stretched;
}

void Label::draw(Renderer& renderer, const Affine& world, std::uint8_t opacity) {
    if (renderer.collecting()) return;
    if (m_rasterScale != renderer.pixelScale()) rasterise();
    if (m_pixelW <= 0 || m_pixelH <= 0) return;
    Color3B c = getColor();
    Color4B mod{c.r, c.g, c.b, opacity};
    Size s = getContentSize();
    Rect box(0, 0, s.width, s.height);
    auto p = renderer.place(box, world);
    if (!p) return;
    if (!p->copy) {
        // Sheared: the text at its own size, mapped onto triangles.
        if (SDL_Texture* tex = textureFor(renderer, m_pixelW, m_pixelH))
            renderer.drawTexture(tex, m_pixelW, m_pixelH, {}, box, world, mod);
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
        return;
    }
    int w = std::max(1, p->pixelWidth()), h = std::max(1, p->pixelHeight());
    long sw = std::lround(p->width * 8), sh = std::lround(p->height * 8);
    if (m_keptSize.scaledWidth == sw && m_keptSize.scaledHeight == sh) {
        w = m_keptSize.width;
        h = m_keptSize.height;
    } else {
        m_keptSize = {sw, sh, w, h};
    }
    SDL_Texture* tex = textureFor(renderer, w, h);
    if (!tex) return;
    bool own = w == m_pixelW && h == m_pixelH;
    Renderer::Coverage coverage;
    coverage.ink = own ? &m_ink : &m_stretchedInk;
    renderer.copyPlaced(tex, w, h, *p, mod, coverage);
    // The texture it is drawn with exists: the pixels can go.
    SDL_FreeSurface(m_surface);
    m_surface = nullptr;
}

}  // namespace tk
