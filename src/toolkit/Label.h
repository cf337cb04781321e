#pragma once
// Label: UTF-8 text in a TrueType font, rasterised at the window's pixel
// scale so it stays sharp (again whenever that scale changes). Anchor (0.5,
// 0.5). The content size (design units) is known as soon as the text is set.
// A wrapped label breaks its lines where they break at one pixel per design
// unit (TextLayout.h), so it keeps the same lines, and about the same size,
// at every pixel scale.
//
// The rasterised text becomes a texture the first time it is drawn, and a
// second one of exactly the stretched size when the label is drawn
// stretched; the rasterised pixels are dropped once the texture exists and
// made again only when another texture is needed.
//
// Fonts are found by bare file name through the resource search paths
// ("Body.ttf"); a system font name ("Sans") is looked for as "<name>.ttf"
// among the assets, and a font that cannot be found falls back to the font
// the app names as its fallback, so a label always shows its text.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Node.h"
#include "toolkit/Renderer.h"

struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace tk {

class Runtime;

enum class TextAlign { Left, Center, Right };

class Label : public Node {
public:
    // The label rasterises at the scale and with the fonts of `runtime`,
    // now and whenever it is changed later.
    static std::shared_ptr<Label> createWithTTF(Runtime& runtime, const std::string& text,
                                                const std::string& fontFile, float fontSize);
    // The same, wrapped at `wrapWidth` (design units) and aligned at once:
    // rasterised once instead of again for each setting.
    static std::shared_ptr<Label> createWithTTF(Runtime& runtime, const std::string& text,
                                                const std::string& fontFile, float fontSize, float wrapWidth,
                                                TextAlign align = TextAlign::Left);
    static std::shared_ptr<Label> createWithSystemFont(Runtime& runtime, const std::string& text,
                                                       const std::string& fontName, float fontSize);
    explicit Label(Runtime& runtime);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setTextColor(Color3B c) { setColor(c); }
    // Wraps lines at this width in design units (0: only at line feeds).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return m_wrapWidth; }
    void setAlignment(TextAlign align);
    float getFontSize() const { return m_fontSize; }
    const std::string& getFontName() const { return m_font; }
    int lineCount() const { return m_lines; }
    // Where the text ends on its last line, in design units from the label's
    // left edge (left-aligned): the pen advance of the last line, blanks typed
    // at its end included (0 for an empty last line).
    float lastLineEnd() const { return m_lastLineEnd; }

    const char* className() const override { return "Label"; }
    std::string describedText() const override { return m_text; }
    void draw(Renderer& renderer, const Affine& world, std::uint8_t opacity) override;

private:
    void rasterise();
    void releaseTexture();
    // The texture for this copy: the text's own, or one stretched to the
    // copy's size; null when it cannot be made.
    SDL_Texture* textureFor(Renderer& renderer, int width, int height);

    Runtime* m_runtime;
    std::string m_text;
    std::string m_font;
    float m_fontSize = 12;
    float m_wrapWidth = 0;
    TextAlign m_align = TextAlign::Left;
    float m_rasterScale = 0;  // pixel scale the surface was made at
    int m_lines = 0;
    float m_lastLineEnd = 0;
    SDL_Surface* m_surface = nullptr;  // until the textures are made
    int m_pixelW = 0, m_pixelH = 0;    // of the rasterised text
    SDL_Texture* m_texture = nullptr;  // the text at its own size
    SDL_Texture* m_stretched = nullptr;
    int m_stretchedW = 0, m_stretchedH = 0;
    std::vector<SDL_Rect> m_ink, m_stretchedInk;  // of the two textures (Renderer::inkBands)
    KeptSize m_keptSize;
    std::weak_ptr<const void> m_textureOwner;  // the renderer that made the textures
};

class Resources;

// Opens fonts by name and pixel size, once each, for one runtime; each font
// file is read into memory once, for all its sizes.
class FontCache {
public:
    explicit FontCache(const Resources& resources) : m_resources(resources) {}
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font used for an empty or unknown name (a file name).
    void setFallback(std::string fontFile) { m_fallback = std::move(fontFile); }
    const std::string& fallback() const { return m_fallback; }
    // The resolved file for a font name, falling back as described above;
    // empty only when not even the fallback exists.
    std::string resolve(const std::string& name) const;
    TTF_Font* get(const std::string& name, int pixelSize);
    void clear();
    // Every text is drawn this many times its font size (a larger-text
    // setting); labels made from then on take it, at least 0.5.
    void setTextScale(float scale) { m_textScale = scale < 0.5f ? 0.5f : scale; }
    float textScale() const { return m_textScale; }

private:
    // A font file's bytes, which its open fonts read from.
    struct File {
        void* data = nullptr;
        std::size_t size = 0;
    };
    const File* fileAt(const std::string& path);

    const Resources& m_resources;
    std::string m_fallback;
    float m_textScale = 1;
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
    std::map<std::string, File> m_files;  // by path; null data when unreadable
};

}  // namespace tk
