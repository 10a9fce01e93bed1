// pixmap: turns a text pixel map into a Windows BMP or ICO file.
//
// Usage:  pixmap <in.txt> <out.bmp|out.ico>
// The output type follows the output file's extension (case-insensitive).
//
// Text format (one directive per line, in any order, before "pixels"):
//   # comment                 whole-line comments; blank lines are ignored
//   depth 4                   4 = 16-colour palette, 24 = true colour
//   size W H                  width and height in pixels (1..4096)
//   colour C #RRGGBB          character C (printable, not a space) stands for
//                             that colour; "color" is accepted too; at depth 4
//                             the declaration order gives the palette order
//   squares S S ...           icons only: square 32-bit images with an alpha
//                             channel are added, one per side S (1..256), each
//                             the picture scaled to fit without distortion,
//                             centred, transparent around
//   pixels                    the next H lines are the rows, top to bottom,
//                             each exactly W characters (trailing spaces and
//                             CR are ignored); after them only blank lines and
//                             comments may follow
//
// BMP: BITMAPFILEHEADER + BITMAPINFOHEADER (BI_RGB, bottom-up), a 16-entry
// palette at depth 4, rows padded to 4 bytes.
// ICO: the picture as given (at most 256 x 256), a DIB with doubled height:
// colour bitmap then 1-bit AND mask. Pixels of the bottom-left pixel's colour
// are transparent in the mask and black in the colour bitmap. Then the
// squares, each a 32-bit BGRA DIB plus its AND mask; every target pixel takes
// the average of the source area it covers, so edges get partial alpha. A
// 256-pixel square is stored as PNG instead (as Windows reads it since Vista),
// a quarter of a megabyte smaller, compressed and checked by zlib.
//
// Exit status: 0 on success, 1 on a bad input or write failure, 2 on misuse.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

namespace fs = std::filesystem;

constexpr int kMaxSide = 4096;
constexpr int kMaxIconSide = 256;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Picture {
    int depth = 0;
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;        // declaration order
    std::vector<std::uint8_t> index; // palette index per pixel, top row first
    std::vector<int> squares;        // sides of the square icon images to add
};

// Thrown for any problem with the input; carries the full message.
struct Failure {
    std::string message;
};

// Path text for messages; a path not representable in the narrow
// encoding must not turn an error report into a crash.
std::string shown(const fs::path& p)
{
    try {
        return p.string();
    } catch (...) {
        return "<output path>";
    }
}

[[noreturn]] void fail(const std::string& where, int line, const std::string& what)
{
    std::ostringstream s;
    s << where;
    if (line > 0)
        s << ':' << line;
    s << ": " << what;
    throw Failure{s.str()};
}

std::string charText(unsigned char c)
{
    if (c > 0x20 && c < 0x7F)
        return std::string("'") + static_cast<char>(c) + "'";
    static const char hex[] = "0123456789ABCDEF";
    std::string s = "byte 0x";
    s += hex[c >> 4];
    s += hex[c & 0xF];
    return s;
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool parseInt(const std::string& s, int& value)
{
    if (s.empty() || s.size() > 6)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseColour(const std::string& s, Rgb& out)
{
    if (s.size() != 7 || s[0] != '#')
        return false;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = hexDigit(s[static_cast<std::size_t>(i) + 1]);
        if (v[i] < 0)
            return false;
    }
    out.r = static_cast<std::uint8_t>(v[0] * 16 + v[1]);
    out.g = static_cast<std::uint8_t>(v[2] * 16 + v[3]);
    out.b = static_cast<std::uint8_t>(v[4] * 16 + v[5]);
    return true;
}

std::string trimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.pop_back();
    return s;
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure{shown(path) + ": cannot open for reading"};
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Failure{shown(path) + ": read error"};
    // Editors on Windows may add a UTF-8 byte order mark.
    if (all.compare(0, 3, "\xEF\xBB\xBF") == 0)
        all.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        lines.push_back(trimRight(all.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

bool isBlankOrComment(const std::string& line)
{
    std::size_t i = line.find_first_not_of(" \t");
    return i == std::string::npos || line[i] == '#';
}

Picture parse(const fs::path& path)
{
    const std::string where = shown(path);
    const std::vector<std::string> lines = readLines(path);
    Picture pic;
    int key[256];
    for (int& k : key)
        k = -1;
    int sizeLine = 0;
    int squaresLine = 0;
    int seventeenthColourLine = 0;
    std::size_t n = 0;
    bool havePixels = false;

    for (; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n) + 1;
        if (isBlankOrComment(lines[n]))
            continue;
        const std::vector<std::string> w = words(lines[n]);
        const std::string& cmd = w[0];
        if (cmd == "depth") {
            if (pic.depth != 0)
                fail(where, lineNo, "depth given twice");
            int d = 0;
            if (w.size() != 2 || !parseInt(w[1], d) || (d != 4 && d != 24))
                fail(where, lineNo, "expected 'depth 4' or 'depth 24'");
            pic.depth = d;
        } else if (cmd == "size") {
            if (sizeLine != 0)
                fail(where, lineNo, "size given twice");
            int wd = 0, ht = 0;
            if (w.size() != 3 || !parseInt(w[1], wd) || !parseInt(w[2], ht))
                fail(where, lineNo, "expected 'size WIDTH HEIGHT'");
            if (wd < 1 || ht < 1 || wd > kMaxSide || ht > kMaxSide)
                fail(where, lineNo, "size must be 1.." + std::to_string(kMaxSide) + " each way");
            pic.width = wd;
            pic.height = ht;
            sizeLine = lineNo;
        } else if (cmd == "colour" || cmd == "color") {
            Rgb c;
            if (w.size() != 3 || w[1].size() != 1 || !parseColour(w[2], c))
                fail(where, lineNo, "expected 'colour C #RRGGBB' with C a single character");
            const unsigned char ch = static_cast<unsigned char>(w[1][0]);
            if (ch <= 0x20 || ch >= 0x7F)
                fail(where, lineNo, "colour character must be printable ASCII, not " + charText(ch));
            if (key[ch] >= 0)
                fail(where, lineNo, "colour " + charText(ch) + " defined twice");
            if (pic.palette.size() == 16)
                seventeenthColourLine = lineNo;
            if (pic.palette.size() >= 255)
                fail(where, lineNo, "too many colours");
            key[ch] = static_cast<int>(pic.palette.size());
            pic.palette.push_back(c);
        } else if (cmd == "squares") {
            if (squaresLine != 0)
                fail(where, lineNo, "squares given twice");
            if (w.size() < 2)
                fail(where, lineNo, "expected 'squares SIDE ...'");
            for (std::size_t i = 1; i < w.size(); ++i) {
                int side = 0;
                if (!parseInt(w[i], side) || side < 1 || side > kMaxIconSide)
                    fail(where, lineNo, "a square's side must be 1.." + std::to_string(kMaxIconSide));
                pic.squares.push_back(side);
            }
            squaresLine = lineNo;
        } else if (cmd == "pixels") {
            if (w.size() != 1)
                fail(where, lineNo, "'pixels' takes no arguments");
            havePixels = true;
            ++n;
            break;
        } else {
            fail(where, lineNo, "unknown directive '" + cmd + "'");
        }
    }

    if (pic.depth == 0)
        fail(where, 0, "missing 'depth 4' or 'depth 24'");
    if (sizeLine == 0)
        fail(where, 0, "missing 'size WIDTH HEIGHT'");
    if (pic.palette.empty())
        fail(where, 0, "no colours defined");
    if (!havePixels)
        fail(where, 0, "missing 'pixels' line");
    if (pic.depth == 4 && seventeenthColourLine != 0)
        fail(where, seventeenthColourLine, "more than 16 colours at depth 4");

    pic.index.reserve(static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height));
    for (int row = 0; row < pic.height; ++row, ++n) {
        if (n >= lines.size())
            fail(where, static_cast<int>(lines.size()),
                 "only " + std::to_string(row) + " pixel rows, expected " + std::to_string(pic.height));
        const int lineNo = static_cast<int>(n) + 1;
        const std::string& text = lines[n];
        if (text.size() != static_cast<std::size_t>(pic.width))
            fail(where, lineNo,
                 "pixel row " + std::to_string(row + 1) + " has " + std::to_string(text.size())
                     + " characters, expected " + std::to_string(pic.width));
        for (std::size_t col = 0; col < text.size(); ++col) {
            const unsigned char ch = static_cast<unsigned char>(text[col]);
            if (key[ch] < 0)
                fail(where, lineNo, "unknown character " + charText(ch) + " in column " + std::to_string(col + 1));
            pic.index.push_back(static_cast<std::uint8_t>(key[ch]));
        }
    }
    for (; n < lines.size(); ++n) {
        if (!isBlankOrComment(lines[n]))
            fail(where, static_cast<int>(n) + 1,
                 "more pixel rows than the " + std::to_string(pic.height) + " given by 'size'");
    }
    return pic;
}

class Bytes {
public:
    void u8(unsigned v) { data_.push_back(static_cast<std::uint8_t>(v & 0xFFu)); }
    void u16(unsigned v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<unsigned>(v & 0xFFFFu));
        u16(static_cast<unsigned>(v >> 16));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void append(const std::vector<std::uint8_t>& more) { data_.insert(data_.end(), more.begin(), more.end()); }
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(data_.size()); }

private:
    std::vector<std::uint8_t> data_;
};

std::uint32_t rowBytes(int width, int bits)
{
    return ((static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bits) + 31u) / 32u) * 4u;
}

// Colour rows, bottom row first, each padded to 4 bytes.
std::vector<std::uint8_t> colourRows(const Picture& pic, const std::vector<Rgb>& palette)
{
    const std::uint32_t stride = rowBytes(pic.width, pic.depth);
    std::vector<std::uint8_t> out(stride * static_cast<std::uint32_t>(pic.height), 0);
    for (int y = 0; y < pic.height; ++y) {
        std::uint8_t* row = out.data() + static_cast<std::size_t>(pic.height - 1 - y) * stride;
        for (int x = 0; x < pic.width; ++x) {
            const std::uint8_t i = pic.index[static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width)
                                             + static_cast<std::size_t>(x)];
            if (pic.depth == 4) {
                const int shift = (x % 2 == 0) ? 4 : 0;
                row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (i << shift));
            } else {
                const Rgb& c = palette[i];
                row[x * 3 + 0] = c.b;
                row[x * 3 + 1] = c.g;
                row[x * 3 + 2] = c.r;
            }
        }
    }
    return out;
}

void infoHeader(Bytes& b, const Picture& pic, std::int32_t height, std::uint32_t imageSize)
{
    b.u32(40);
    b.i32(pic.width);
    b.i32(height);
    b.u16(1);
    b.u16(static_cast<unsigned>(pic.depth));
    b.u32(0); // BI_RGB
    b.u32(imageSize);
    b.i32(0);
    b.i32(0);
    b.u32(0); // all 2^depth palette entries
    b.u32(0);
}

void paletteEntries(Bytes& b, const std::vector<Rgb>& palette)
{
    for (std::size_t i = 0; i < 16; ++i) {
        const Rgb c = i < palette.size() ? palette[i] : Rgb{};
        b.u8(c.b);
        b.u8(c.g);
        b.u8(c.r);
        b.u8(0);
    }
}

std::vector<std::uint8_t> makeBmp(const Picture& pic)
{
    const std::vector<std::uint8_t> pixels = colourRows(pic, pic.palette);
    const std::uint32_t paletteSize = pic.depth == 4 ? 64u : 0u;
    const std::uint32_t offset = 14u + 40u + paletteSize;
    Bytes b;
    b.u8('B');
    b.u8('M');
    b.u32(offset + static_cast<std::uint32_t>(pixels.size()));
    b.u16(0);
    b.u16(0);
    b.u32(offset);
    infoHeader(b, pic, pic.height, static_cast<std::uint32_t>(pixels.size()));
    if (pic.depth == 4)
        paletteEntries(b, pic.palette);
    b.append(pixels);
    return b.data();
}

// ---- PNG for the largest icon image ----

// A zlib stream of the rows, as small as zlib makes it.
std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw Failure{"zlib could not compress the 256 px image"};
    out.resize(size);
    return out;
}

void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& body)
{
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    be32(static_cast<std::uint32_t>(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    be32(static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// Straight (not premultiplied) RGBA rows, top first, each filtered "up".
std::vector<std::uint8_t> makePng(const std::vector<std::uint8_t>& bgra, int side)
{
    const std::size_t stride = static_cast<std::size_t>(side) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(side));
    for (std::size_t y = 0; y < static_cast<std::size_t>(side); ++y) {
        raw.push_back(2); // up
        for (std::size_t x = 0; x < stride; ++x) {
            const std::size_t channel = x - x % 4 + (x % 4 == 3 ? 3 : 2 - x % 4); // BGRA to RGBA
            const std::uint8_t above = y == 0 ? 0 : bgra[(y - 1) * stride + channel];
            raw.push_back(static_cast<std::uint8_t>(bgra[y * stride + channel] - above));
        }
    }
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    for (int k = 0; k < 2; ++k)
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<std::uint8_t>(side >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits per channel, RGBA, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibCompress(raw));
    chunk(png, "IEND", {});
    return png;
}

std::size_t at(const Picture& pic, int x, int y)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width) + static_cast<std::size_t>(x);
}

// A 1-bit AND mask, bottom row first: set where the pixel is see-through.
template <typename Clear>
std::vector<std::uint8_t> andMask(int width, int height, Clear clear)
{
    const std::uint32_t stride = rowBytes(width, 1);
    std::vector<std::uint8_t> mask(stride * static_cast<std::uint32_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = mask.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            if (clear(x, y))
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80u >> (x % 8)));
    }
    return mask;
}

struct IconImage {
    int width = 0, height = 0, depth = 0;
    std::vector<std::uint8_t> dib; // header, palette, colour rows, mask
};

IconImage iconAsGiven(const Picture& pic, const Rgb& clear)
{
    // Transparent pixels must be black in the colour bitmap so the XOR leaves
    // the screen untouched; recolouring their palette entries does that
    // without needing a free slot.
    std::vector<Rgb> palette = pic.palette;
    for (Rgb& c : palette)
        if (c == clear)
            c = Rgb{};
    const std::vector<std::uint8_t> mask = andMask(
        pic.width, pic.height, [&](int x, int y) { return pic.palette[pic.index[at(pic, x, y)]] == clear; });
    const std::vector<std::uint8_t> pixels = colourRows(pic, palette);

    Bytes image;
    infoHeader(image, pic, pic.height * 2, static_cast<std::uint32_t>(pixels.size() + mask.size()));
    if (pic.depth == 4)
        paletteEntries(image, palette);
    image.append(pixels);
    image.append(mask);
    return {pic.width, pic.height, pic.depth, image.data()};
}

// Floor division for coordinates that may lie left of or above the picture.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The picture fitted into side x side: scaled by side / longer side, centred,
// each target pixel the average of the source area under it. All in integers
// (source coordinates times 2 * side), so the output is the same everywhere.
IconImage iconSquare(const Picture& pic, const Rgb& clear, int side)
{
    const std::int64_t m = pic.width > pic.height ? pic.width : pic.height;
    const std::int64_t unit = 2 * static_cast<std::int64_t>(side); // one source pixel
    const std::int64_t area = 4 * m * m;                           // one target pixel
    // Where target edge t falls in a source dimension of length n.
    auto edge = [&](int t, int n) { return 2 * m * t - static_cast<std::int64_t>(side) * (m - n); };

    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 0);
    for (int y = 0; y < side; ++y) {
        const std::int64_t v0 = edge(y, pic.height), v1 = edge(y + 1, pic.height);
        const std::int64_t j0 = std::max<std::int64_t>(0, floorDiv(v0, unit));
        const std::int64_t j1 = std::min<std::int64_t>(pic.height - 1, floorDiv(v1 - 1, unit));
        for (int x = 0; x < side; ++x) {
            const std::int64_t u0 = edge(x, pic.width), u1 = edge(x + 1, pic.width);
            const std::int64_t i0 = std::max<std::int64_t>(0, floorDiv(u0, unit));
            const std::int64_t i1 = std::min<std::int64_t>(pic.width - 1, floorDiv(u1 - 1, unit));
            std::int64_t covered = 0, r = 0, g = 0, b = 0;
            for (std::int64_t j = j0; j <= j1; ++j) {
                const std::int64_t h = std::min(v1, (j + 1) * unit) - std::max(v0, j * unit);
                for (std::int64_t i = i0; i <= i1; ++i) {
                    const Rgb& c = pic.palette[pic.index[at(pic, static_cast<int>(i), static_cast<int>(j))]];
                    if (c == clear)
                        continue;
                    const std::int64_t a = h * (std::min(u1, (i + 1) * unit) - std::max(u0, i * unit));
                    covered += a;
                    r += a * c.r;
                    g += a * c.g;
                    b += a * c.b;
                }
            }
            if (covered == 0)
                continue;
            std::uint8_t* p =
                bgra.data()
                + (static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) * 4;
            p[0] = static_cast<std::uint8_t>((b + covered / 2) / covered);
            p[1] = static_cast<std::uint8_t>((g + covered / 2) / covered);
            p[2] = static_cast<std::uint8_t>((r + covered / 2) / covered);
            p[3] = static_cast<std::uint8_t>((255 * covered + area / 2) / area);
        }
    }
    if (side == 256)
        return {side, side, 32, makePng(bgra, side)};
    auto alpha = [&](int x, int y) {
        return bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) * 4
                    + 3];
    };
    const std::vector<std::uint8_t> mask = andMask(side, side, [&](int x, int y) { return alpha(x, y) == 0; });

    Picture shape;
    shape.width = side;
    shape.depth = 32;
    const std::uint32_t rowSize = static_cast<std::uint32_t>(side) * 4u;
    Bytes image;
    infoHeader(image, shape, side * 2,
               rowSize * static_cast<std::uint32_t>(side) + static_cast<std::uint32_t>(mask.size()));
    for (int y = side - 1; y >= 0; --y) // bottom row first
        for (std::uint32_t k = 0; k < rowSize; ++k)
            image.u8(bgra[static_cast<std::size_t>(y) * rowSize + k]);
    image.append(mask);
    return {side, side, 32, image.data()};
}

std::vector<std::uint8_t> makeIco(const Picture& pic, const std::string& where)
{
    if (pic.width > kMaxIconSide || pic.height > kMaxIconSide)
        fail(where, 0, "an icon can be at most " + std::to_string(kMaxIconSide) + " pixels each way");
    const Rgb clear = pic.palette[pic.index[at(pic, 0, pic.height - 1)]];

    std::vector<IconImage> images{iconAsGiven(pic, clear)};
    for (int side : pic.squares)
        images.push_back(iconSquare(pic, clear, side));

    Bytes b;
    b.u16(0); // reserved
    b.u16(1); // icon
    b.u16(static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6u + 16u * static_cast<std::uint32_t>(images.size());
    for (const IconImage& image : images) {
        b.u8(image.width == 256 ? 0u : static_cast<unsigned>(image.width));
        b.u8(image.height == 256 ? 0u : static_cast<unsigned>(image.height));
        b.u8(image.depth == 4 ? 16u : 0u);
        b.u8(0);
        b.u16(1);
        b.u16(static_cast<unsigned>(image.depth));
        b.u32(static_cast<std::uint32_t>(image.dib.size()));
        b.u32(offset);
        offset += static_cast<std::uint32_t>(image.dib.size());
    }
    for (const IconImage& image : images)
        b.append(image.dib);
    return b.data();
}

std::string lowerExtension(const fs::path& p)
{
    std::string ext;
    try {
        ext = p.extension().string();
    } catch (...) {
        return {};
    }
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& data)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            out.close();
        }
        if (out)
            return;
    }
    // Leave no half-written picture behind for the build to pick up.
    std::error_code ignored;
    fs::remove(path, ignored);
    throw Failure{shown(path) + ": cannot write"};
}

int run(const std::vector<fs::path>& args)
{
    if (args.size() != 3) {
        std::cerr << "usage: pixmap <in.txt> <out.bmp|out.ico>\n";
        return 2;
    }
    const fs::path& in = args[1];
    const fs::path& out = args[2];
    const std::string ext = lowerExtension(out);
    if (ext != ".bmp" && ext != ".ico") {
        std::cerr << "pixmap: output must end in .bmp or .ico: " << shown(out) << '\n';
        return 2;
    }
    try {
        const Picture pic = parse(in);
        if (ext == ".bmp" && !pic.squares.empty())
            throw Failure{shown(in) + ": 'squares' is for icons only"};
        writeFile(out, ext == ".bmp" ? makeBmp(pic) : makeIco(pic, shown(in)));
    } catch (const Failure& f) {
        std::cerr << "pixmap: " << f.message << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "pixmap: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

// The Windows build links with a wide entry point; wide arguments keep
// non-ASCII paths intact there.
#if defined(_WIN32) && (defined(UNICODE) || defined(_UNICODE))
int wmain(int argc, wchar_t* argv[])
{
    return run(std::vector<fs::path>(argv, argv + argc));
}
#else
int main(int argc, char* argv[])
{
    return run(std::vector<fs::path>(argv, argv + argc));
}
#endif
