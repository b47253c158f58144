/*
 * Pulls XML tokens out of one archive part read through a QIODevice, with no tree: Next() returns
 * a start tag, end tag, text, the document's end or a failure, and the caller asks Attribute,
 * HasAttribute or AppendText about the event just returned. Bytes come in chunks into one buffer;
 * Begin picks the encoding on the first call, other encodings become UTF-8 as they are read, and
 * Validate moves m_clean over checked UTF-8 so every scanner looks only at bytes before it. A
 * token cut by the buffer's end is scanned again from its start after Fill has moved it to the
 * front and read more, so names, values and text are offsets that hold only until the next Next.
 * Namespace declarations push bindings that each element's close pops, open names are kept to
 * match end tags, and TImportLimits bounds refuse oversized tags, text, nesting and attribute
 * counts. Once an error message is set every later Next returns Failed, and Fail and Refuse keep
 * the first message.
 */
#include "core/import/XmlScanner.h"

#include "core/import/ImportLimits.h"
#include "core/import/ZipArchive.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>

namespace dudavavo {

namespace {

// Bytes read at a time; a token longer than what is buffered makes the next read as long as it.
constexpr qsizetype ChunkBytes = 128 * 1024;
// Elements with a handful of attributes cost next to nothing; the pairwise
// check of wide ones for repeats is summed over the part and bounded.
constexpr int NarrowElement = 16;
// OpenElement adds the square of the attribute count of each element with more than NarrowElement
// attributes: an element with 100 attributes adds 10,000, so 400 of them reach exactly 4,000,000
// and the 401st is refused.
constexpr qint64 MaxAttributeWork = 4LL * 1000 * 1000;
// Names of open elements longer than this are kept as a hash, so deep
// nesting of long names costs no more than a few bytes a level.
constexpr qsizetype MaxKeptName = 1024;

// The only URI the xml prefix may be bound to, and the URI no declaration may use; OpenElement
// refuses any other pairing of either.
const QByteArray XmlNamespaceUri = QByteArrayLiteral("http://www.w3.org/XML/1998/namespace");
const QByteArray XmlnsNamespaceUri = QByteArrayLiteral("http://www.w3.org/2000/xmlns/");

// Bit flags of the Classes table; one byte may carry several, and a byte with none, such as '=',
// '>' or ':', stops every name scan, which is why the scanners let ':' through on its own.
enum : quint16 {
    NameStart = 1,       // may begin an element's name (ASCII)
    NameChar = 2,        // may go on in an element's name (ASCII)
    Space = 4,           // blank between tokens
    TextStop = 8,        // needs a look in character data: < & ] \r
    ValueStop = 16,      // needs a look in an attribute value: quotes < & \t \n \r
    High = 32,           // a byte of a character past ASCII
    AttributeStart = 64, // may begin an attribute's name
    AttributeChar = 128, // may go on in an attribute's name
};

// Names as QXmlStreamReader takes them. Elements (and instructions) are held to
// XML 1.0's letters and digits, so past ASCII the tables below decide; an
// attribute's name is any run of characters up to one that ends it, so a few
// signs and every character past ASCII may stand in it.
constexpr std::array<quint16, 256> MakeClasses()
{
    // Zero-initialised, so every byte not named below has no class at all.
    std::array<quint16, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        // '.' and '-' go on in a name but never begin one, like the digits.
        const bool digit = (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (letter) {
            t[c] |= NameStart | NameChar | AttributeStart | AttributeChar;
        }
        if (digit) {
            t[c] |= NameChar | AttributeChar;
        }
        // Every byte of a multibyte UTF-8 sequence, lead or continuation, is High: the byte
        // scanners let the whole sequence through and IsElementName decides whether its character
        // belongs in an element's name.
        if (c >= 0x80) {
            t[c] |= High | AttributeStart | AttributeChar;
        }
    }
    for (int c : {'$', '@', '\\', '`', '{', '}', '~', '\x7F'}) {
        t[c] |= AttributeStart | AttributeChar;
    }
    // '^' may only begin an attribute's name; ScanStartTag steps over a name's first byte without
    // a class test, so that is all it needs.
    t['^'] |= AttributeStart;
    for (int c : {' ', '\t', '\n', '\r'}) {
        t[c] |= Space;
    }
    // '\r' stops text so the run is marked for line-end decoding, and ']' so a "]]>" in text can
    // be caught.
    for (int c : {'<', '&', ']', '\r'}) {
        t[c] |= TextStop;
    }
    // Both quotes stop a value because either may close it; the blanks stop it because Decode
    // turns them into spaces.
    for (int c : {'"', '\'', '<', '&', '\t', '\n', '\r'}) {
        t[c] |= ValueStop;
    }
    return t;
}

// Built at compile time; ClassOf indexes it by the byte taken as unsigned.
constexpr std::array<quint16, 256> Classes = MakeClasses();

// Characters past ASCII that begin, and that go on in, the name of an element,
// as QXmlStreamReader of Qt 6.4 accepts them (XML 1.0's BaseChar and Ideographic;
// then CombiningChar, Digit and Extender too).
constexpr char32_t NameStartRanges[][2] = {
    {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x131},    {0x134, 0x13E},   {0x141, 0x148},
    {0x14A, 0x17E},   {0x180, 0x1C3},   {0x1CD, 0x1F0},   {0x1F4, 0x1F5},   {0x1FA, 0x217},
    {0x250, 0x2A8},   {0x2BB, 0x2C1},   {0x386, 0x386},   {0x388, 0x38A},   {0x38C, 0x38C},
    {0x38E, 0x3A1},   {0x3A3, 0x3CE},   {0x3D0, 0x3D6},   {0x3DA, 0x3DA},   {0x3DC, 0x3DC},
    {0x3DE, 0x3DE},   {0x3E0, 0x3E0},   {0x3E2, 0x3F3},   {0x401, 0x40C},   {0x40E, 0x44F},
    {0x451, 0x45C},   {0x45E, 0x481},   {0x490, 0x4C4},   {0x4C7, 0x4C8},   {0x4CB, 0x4CC},
    {0x4D0, 0x4EB},   {0x4EE, 0x4F5},   {0x4F8, 0x4F9},   {0x531, 0x556},   {0x559, 0x559},
    {0x561, 0x586},   {0x5D0, 0x5EA},   {0x5F0, 0x5F2},   {0x621, 0x63A},   {0x641, 0x64A},
    {0x671, 0x6B7},   {0x6BA, 0x6BE},   {0x6C0, 0x6CE},   {0x6D0, 0x6D3},   {0x6D5, 0x6D5},
    {0x6E5, 0x6E6},   {0x905, 0x939},   {0x93D, 0x93D},   {0x958, 0x961},   {0x985, 0x98C},
    {0x98F, 0x990},   {0x993, 0x9A8},   {0x9AA, 0x9B0},   {0x9B2, 0x9B2},   {0x9B6, 0x9B9},
    {0x9DC, 0x9DD},   {0x9DF, 0x9E1},   {0x9F0, 0x9F1},   {0xA05, 0xA0A},   {0xA0F, 0xA10},
    {0xA13, 0xA28},   {0xA2A, 0xA30},   {0xA32, 0xA33},   {0xA35, 0xA36},   {0xA38, 0xA39},
    {0xA59, 0xA5C},   {0xA5E, 0xA5E},   {0xA72, 0xA74},   {0xA85, 0xA8B},   {0xA8D, 0xA8D},
    {0xA8F, 0xA91},   {0xA93, 0xAA8},   {0xAAA, 0xAB0},   {0xAB2, 0xAB3},   {0xAB5, 0xAB9},
    {0xABD, 0xABD},   {0xAE0, 0xAE0},   {0xB05, 0xB0C},   {0xB0F, 0xB10},   {0xB13, 0xB28},
    {0xB2A, 0xB30},   {0xB32, 0xB33},   {0xB36, 0xB39},   {0xB3D, 0xB3D},   {0xB5C, 0xB5D},
    {0xB5F, 0xB61},   {0xB85, 0xB8A},   {0xB8E, 0xB90},   {0xB92, 0xB95},   {0xB99, 0xB9A},
    {0xB9C, 0xB9C},   {0xB9E, 0xB9F},   {0xBA3, 0xBA4},   {0xBA8, 0xBAA},   {0xBAE, 0xBB5},
    {0xBB7, 0xBB9},   {0xC05, 0xC0C},   {0xC0E, 0xC10},   {0xC12, 0xC28},   {0xC2A, 0xC33},
    {0xC35, 0xC39},   {0xC60, 0xC61},   {0xC85, 0xC8C},   {0xC8E, 0xC90},   {0xC92, 0xCA8},
    {0xCAA, 0xCB3},   {0xCB5, 0xCB9},   {0xCDE, 0xCDE},   {0xCE0, 0xCE1},   {0xD05, 0xD0C},
    {0xD0E, 0xD10},   {0xD12, 0xD28},   {0xD2A, 0xD39},   {0xD60, 0xD61},   {0xE01, 0xE2E},
    {0xE30, 0xE30},   {0xE32, 0xE33},   {0xE40, 0xE45},   {0xE81, 0xE82},   {0xE84, 0xE84},
    {0xE87, 0xE88},   {0xE8A, 0xE8A},   {0xE8D, 0xE8D},   {0xE94, 0xE97},   {0xE99, 0xE9F},
    {0xEA1, 0xEA3},   {0xEA5, 0xEA5},   {0xEA7, 0xEA7},   {0xEAA, 0xEAB},   {0xEAD, 0xEAE},
    {0xEB0, 0xEB0},   {0xEB2, 0xEB3},   {0xEBD, 0xEBD},   {0xEC0, 0xEC4},   {0xF40, 0xF47},
    {0xF49, 0xF69},   {0x10A0, 0x10C5}, {0x10D0, 0x10F6}, {0x1100, 0x1100}, {0x1102, 0x1103},
    {0x1105, 0x1107}, {0x1109, 0x1109}, {0x110B, 0x110C}, {0x110E, 0x1112}, {0x113C, 0x113C},
    {0x113E, 0x113E}, {0x1140, 0x1140}, {0x114C, 0x114C}, {0x114E, 0x114E}, {0x1150, 0x1150},
    {0x1154, 0x1155}, {0x1159, 0x1159}, {0x115F, 0x1161}, {0x1163, 0x1163}, {0x1165, 0x1165},
    {0x1167, 0x1167}, {0x1169, 0x1169}, {0x116D, 0x116E}, {0x1172, 0x1173}, {0x1175, 0x1175},
    {0x119E, 0x119E}, {0x11A8, 0x11A8}, {0x11AB, 0x11AB}, {0x11AE, 0x11AF}, {0x11B7, 0x11B8},
    {0x11BA, 0x11BA}, {0x11BC, 0x11C2}, {0x11EB, 0x11EB}, {0x11F0, 0x11F0}, {0x11F9, 0x11F9},
    {0x1E00, 0x1E9B}, {0x1EA0, 0x1EF9}, {0x1F00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45},
    {0x1F48, 0x1F4D}, {0x1F50, 0x1F57}, {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D},
    {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4}, {0x1FB6, 0x1FBC}, {0x1FBE, 0x1FBE}, {0x1FC2, 0x1FC4},
    {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB}, {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FF4},
    {0x1FF6, 0x1FFC}, {0x2126, 0x2126}, {0x212A, 0x212B}, {0x212E, 0x212E}, {0x2180, 0x2182},
    {0x3007, 0x3007}, {0x3021, 0x3029}, {0x3041, 0x3094}, {0x30A1, 0x30FA}, {0x3105, 0x312C},
    {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3},
};
// Both range tables hold inclusive pairs in ascending order of their first value without overlap,
// which the binary search in InRanges depends on.
constexpr char32_t NameCharRanges[][2] = {
    {0xB7, 0xB7},     {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x131},    {0x134, 0x13E},
    {0x141, 0x148},   {0x14A, 0x17E},   {0x180, 0x1C3},   {0x1CD, 0x1F0},   {0x1F4, 0x1F5},
    {0x1FA, 0x217},   {0x250, 0x2A8},   {0x2BB, 0x2C1},   {0x2D0, 0x2D1},   {0x300, 0x345},
    {0x360, 0x361},   {0x386, 0x38A},   {0x38C, 0x38C},   {0x38E, 0x3A1},   {0x3A3, 0x3CE},
    {0x3D0, 0x3D6},   {0x3DA, 0x3DA},   {0x3DC, 0x3DC},   {0x3DE, 0x3DE},   {0x3E0, 0x3E0},
    {0x3E2, 0x3F3},   {0x401, 0x40C},   {0x40E, 0x44F},   {0x451, 0x45C},   {0x45E, 0x481},
    {0x483, 0x486},   {0x490, 0x4C4},   {0x4C7, 0x4C8},   {0x4CB, 0x4CC},   {0x4D0, 0x4EB},
    {0x4EE, 0x4F5},   {0x4F8, 0x4F9},   {0x531, 0x556},   {0x559, 0x559},   {0x561, 0x586},
    {0x591, 0x5A1},   {0x5A3, 0x5B9},   {0x5BB, 0x5BD},   {0x5BF, 0x5BF},   {0x5C1, 0x5C2},
    {0x5C4, 0x5C4},   {0x5D0, 0x5EA},   {0x5F0, 0x5F2},   {0x621, 0x63A},   {0x640, 0x652},
    {0x660, 0x669},   {0x670, 0x6B7},   {0x6BA, 0x6BE},   {0x6C0, 0x6CE},   {0x6D0, 0x6D3},
    {0x6D5, 0x6E8},   {0x6EA, 0x6ED},   {0x6F0, 0x6F9},   {0x901, 0x903},   {0x905, 0x939},
    {0x93C, 0x94D},   {0x951, 0x954},   {0x958, 0x963},   {0x966, 0x96F},   {0x981, 0x983},
    {0x985, 0x98C},   {0x98F, 0x990},   {0x993, 0x9A8},   {0x9AA, 0x9B0},   {0x9B2, 0x9B2},
    {0x9B6, 0x9B9},   {0x9BC, 0x9BC},   {0x9BE, 0x9C4},   {0x9C7, 0x9C8},   {0x9CB, 0x9CD},
    {0x9D7, 0x9D7},   {0x9DC, 0x9DD},   {0x9DF, 0x9E3},   {0x9E6, 0x9F1},   {0xA02, 0xA02},
    {0xA05, 0xA0A},   {0xA0F, 0xA10},   {0xA13, 0xA28},   {0xA2A, 0xA30},   {0xA32, 0xA33},
    {0xA35, 0xA36},   {0xA38, 0xA39},   {0xA3C, 0xA3C},   {0xA3E, 0xA42},   {0xA47, 0xA48},
    {0xA4B, 0xA4D},   {0xA59, 0xA5C},   {0xA5E, 0xA5E},   {0xA66, 0xA74},   {0xA81, 0xA83},
    {0xA85, 0xA8B},   {0xA8D, 0xA8D},   {0xA8F, 0xA91},   {0xA93, 0xAA8},   {0xAAA, 0xAB0},
    {0xAB2, 0xAB3},   {0xAB5, 0xAB9},   {0xABC, 0xAC5},   {0xAC7, 0xAC9},   {0xACB, 0xACD},
    {0xAE0, 0xAE0},   {0xAE6, 0xAEF},   {0xB01, 0xB03},   {0xB05, 0xB0C},   {0xB0F, 0xB10},
    {0xB13, 0xB28},   {0xB2A, 0xB30},   {0xB32, 0xB33},   {0xB36, 0xB39},   {0xB3C, 0xB43},
    {0xB47, 0xB48},   {0xB4B, 0xB4D},   {0xB56, 0xB57},   {0xB5C, 0xB5D},   {0xB5F, 0xB61},
    {0xB66, 0xB6F},   {0xB82, 0xB83},   {0xB85, 0xB8A},   {0xB8E, 0xB90},   {0xB92, 0xB95},
    {0xB99, 0xB9A},   {0xB9C, 0xB9C},   {0xB9E, 0xB9F},   {0xBA3, 0xBA4},   {0xBA8, 0xBAA},
    {0xBAE, 0xBB5},   {0xBB7, 0xBB9},   {0xBBE, 0xBC2},   {0xBC6, 0xBC8},   {0xBCA, 0xBCD},
    {0xBD7, 0xBD7},   {0xBE7, 0xBEF},   {0xC01, 0xC03},   {0xC05, 0xC0C},   {0xC0E, 0xC10},
    {0xC12, 0xC28},   {0xC2A, 0xC33},   {0xC35, 0xC39},   {0xC3E, 0xC44},   {0xC46, 0xC48},
    {0xC4A, 0xC4D},   {0xC55, 0xC56},   {0xC60, 0xC61},   {0xC66, 0xC6F},   {0xC82, 0xC83},
    {0xC85, 0xC8C},   {0xC8E, 0xC90},   {0xC92, 0xCA8},   {0xCAA, 0xCB3},   {0xCB5, 0xCB9},
    {0xCBE, 0xCC4},   {0xCC6, 0xCC8},   {0xCCA, 0xCCD},   {0xCD5, 0xCD6},   {0xCDE, 0xCDE},
    {0xCE0, 0xCE1},   {0xCE6, 0xCEF},   {0xD02, 0xD03},   {0xD05, 0xD0C},   {0xD0E, 0xD10},
    {0xD12, 0xD28},   {0xD2A, 0xD39},   {0xD3E, 0xD43},   {0xD46, 0xD48},   {0xD4A, 0xD4D},
    {0xD57, 0xD57},   {0xD60, 0xD61},   {0xD66, 0xD6F},   {0xE01, 0xE2E},   {0xE30, 0xE3A},
    {0xE40, 0xE4E},   {0xE50, 0xE59},   {0xE81, 0xE82},   {0xE84, 0xE84},   {0xE87, 0xE88},
    {0xE8A, 0xE8A},   {0xE8D, 0xE8D},   {0xE94, 0xE97},   {0xE99, 0xE9F},   {0xEA1, 0xEA3},
    {0xEA5, 0xEA5},   {0xEA7, 0xEA7},   {0xEAA, 0xEAB},   {0xEAD, 0xEAE},   {0xEB0, 0xEB9},
    {0xEBB, 0xEBD},   {0xEC0, 0xEC4},   {0xEC6, 0xEC6},   {0xEC8, 0xECD},   {0xED0, 0xED9},
    {0xF18, 0xF19},   {0xF20, 0xF29},   {0xF35, 0xF35},   {0xF37, 0xF37},   {0xF39, 0xF39},
    {0xF3E, 0xF47},   {0xF49, 0xF69},   {0xF71, 0xF84},   {0xF86, 0xF8B},   {0xF90, 0xF95},
    {0xF97, 0xF97},   {0xF99, 0xFAD},   {0xFB1, 0xFB7},   {0xFB9, 0xFB9},   {0x10A0, 0x10C5},
    {0x10D0, 0x10F6}, {0x1100, 0x1100}, {0x1102, 0x1103}, {0x1105, 0x1107}, {0x1109, 0x1109},
    {0x110B, 0x110C}, {0x110E, 0x1112}, {0x113C, 0x113C}, {0x113E, 0x113E}, {0x1140, 0x1140},
    {0x114C, 0x114C}, {0x114E, 0x114E}, {0x1150, 0x1150}, {0x1154, 0x1155}, {0x1159, 0x1159},
    {0x115F, 0x1161}, {0x1163, 0x1163}, {0x1165, 0x1165}, {0x1167, 0x1167}, {0x1169, 0x1169},
    {0x116D, 0x116E}, {0x1172, 0x1173}, {0x1175, 0x1175}, {0x119E, 0x119E}, {0x11A8, 0x11A8},
    {0x11AB, 0x11AB}, {0x11AE, 0x11AF}, {0x11B7, 0x11B8}, {0x11BA, 0x11BA}, {0x11BC, 0x11C2},
    {0x11EB, 0x11EB}, {0x11F0, 0x11F0}, {0x11F9, 0x11F9}, {0x1E00, 0x1E9B}, {0x1EA0, 0x1EF9},
    {0x1F00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D}, {0x1F50, 0x1F57},
    {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4},
    {0x1FB6, 0x1FBC}, {0x1FBE, 0x1FBE}, {0x1FC2, 0x1FC4}, {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3},
    {0x1FD6, 0x1FDB}, {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFC}, {0x20D0, 0x20DC},
    {0x20E1, 0x20E1}, {0x2126, 0x2126}, {0x212A, 0x212B}, {0x212E, 0x212E}, {0x2180, 0x2182},
    {0x3005, 0x3005}, {0x3007, 0x3007}, {0x3021, 0x302F}, {0x3031, 0x3035}, {0x3041, 0x3094},
    {0x3099, 0x309A}, {0x309D, 0x309E}, {0x30A1, 0x30FA}, {0x30FC, 0x30FE}, {0x3105, 0x312C},
    {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3},
};

// upper_bound finds the first range that starts above c, so the range just before it is the only
// one that can hold c. With {0xC0,0xD6},{0xD8,0xF6}: c = 0xD7 lands before {0xD8,0xF6}, and 0xD7 >
// 0xD6, so false; c below the first start leaves at == ranges and gives false.
bool InRanges(const char32_t (*ranges)[2], size_t count, char32_t c)
{
    const auto* const end = ranges + count;
    const auto* at =
        std::upper_bound(ranges, end, c, [](char32_t v, const char32_t(&r)[2]) { return v < r[0]; });
    return at != ranges && c <= (*(at - 1))[1];
}

// The cast keeps bytes from 0x80 up at indexes 128 to 255 instead of negative ones.
inline quint16 ClassOf(char c)
{
    return Classes[static_cast<unsigned char>(c)];
}

// XML 1.0's character set: surrogates, 0xFFFE, 0xFFFF and controls other than tab, LF and CR are
// out. CheckReference uses it to reject references such as &#0; or &#xD800;.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// UTF-8 encoding of one code point; callers pass only values CheckReference accepted, so c never
// exceeds 0x10FFFF. U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 units of checked UTF-8: one per sequence, two for those past the basic plane.
qsizetype Utf16Units(const char* b, const char* e)
{
    // Starts from the byte count, drops every continuation byte so a sequence counts once, and
    // adds one for each four-byte lead, whose character takes a surrogate pair. "é😀" is 6 bytes
    // with 4 continuations and one 0xF0 lead: 6 - 4 + 1 = 3 units.
    qsizetype units = e - b;
    for (const char* p = b; p < e; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        units -= (c & 0xC0) == 0x80;
        units += c >= 0xF0;
    }
    return units;
}

// The five entities XML defines; there is no DTD to declare more.
char PredefinedEntity(QByteArrayView name)
{
    // A return of 0 means the name is none of the five; CheckReference reports that as an unknown
    // entity.
    if (name == "amp") {
        return '&';
    }
    if (name == "lt") {
        return '<';
    }
    if (name == "gt") {
        return '>';
    }
    if (name == "quot") {
        return '"';
    }
    if (name == "apos") {
        return '\'';
    }
    return 0;
}

// A checked reference from after its '&' to its ';'.
void DecodeReference(std::string& out, const char* p, const char* semicolon)
{
    // CheckReference has already passed the reference, so a named one is always one of the five
    // and every digit is valid for its base.
    if (*p != '#') {
        out += PredefinedEntity(QByteArrayView(p, semicolon - p));
        return;
    }
    char32_t c = 0;
    if (p[1] == 'x') {
        for (const char* q = p + 2; q < semicolon; ++q) {
            // '0' to '9' count as they are; other hex digits are lowercased with | 0x20: "x4A"
            // gives 4 * 16 + 10 = 74, a 'J'.
            c = c * 16 + char32_t(*q <= '9' ? *q - '0' : (*q | 0x20) - 'a' + 10);
        }
    } else {
        for (const char* q = p + 1; q < semicolon; ++q) {
            c = c * 10 + char32_t(*q - '0');
        }
    }
    AppendUtf8(out, c);
}

// Checked character data or an attribute value as the reader sees it: references
// replaced, line ends made "\n", and in a value every blank a space.
void Decode(std::string& out, const char* b, const char* e, bool references, bool value)
{
    // Copies runs that need nothing in one append and handles only the stop byte. Without
    // references, as for CDATA, '&' is kept as it is. "a\r\nb" becomes "a\nb" as text and "a b" as
    // a value; a lone '\r' becomes "\n" or a space. A character put in by a reference, such as
    // &#10;, is not normalised again.
    const char* p = b;
    while (p < e) {
        const char* q = p;
        while (q < e && *q != '&' && *q != '\r' && (!value || (*q != '\t' && *q != '\n'))) {
            ++q;
        }
        out.append(p, size_t(q - p));
        if (q == e) {
            break;
        }
        if (*q == '&' && references) {
            // The checked input always holds the ';', so memchr never returns null here.
            const char* semicolon = static_cast<const char*>(std::memchr(q, ';', size_t(e - q)));
            DecodeReference(out, q + 1, semicolon);
            p = semicolon + 1;
        } else if (*q == '&') {
            out += '&';
            p = q + 1;
        } else if (*q == '\r') {
            out += value ? ' ' : '\n';
            p = q + 1;
            if (p < e && *p == '\n') {
                ++p;
            }
        } else {
            out += ' ';
            p = q + 1;
        }
    }
}

// An xor-then-multiply 64-bit hash of the bytes; only names longer than MaxKeptName are kept this
// way, and ScanEndTag takes an equal hash with an equal size as the same name.
quint64 NameHash(const char* p, qsizetype n)
{
    quint64 h = 1469598103934665603ULL;
    for (qsizetype i = 0; i < n; ++i) {
        h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ULL;
    }
    return h;
}

// A qualified name: at most one colon, with something on each side of it. The
// size of the prefix, 0 without one, or -1 when the name is no qualified name.
qsizetype PrefixSize(const char* p, qsizetype n)
{
    // Examples: "a:b" gives 1, "ab" gives 0, while "a:b:c", ":a" and "a:" each give -1.
    qsizetype at = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == ':') {
            if (at >= 0) {
                return -1;
            }
            at = i;
        }
    }
    if (at < 0) {
        return 0;
    }
    return at == 0 || at == n - 1 ? -1 : at;
}

// Checked UTF-8 at p: the character and its length.
char32_t DecodeAt(const char* p, int& length)
{
    // The bytes here passed Validate, so the lead byte alone tells the length, and the mask keeps
    // its payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. 0xC3 0xA9 gives (0x03
    // << 6) | 0x29 = 0xE9.
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
        length = 1;
        return c;
    }
    length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    char32_t cp = c & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
    }
    return cp;
}

// Whether the bytes are a name without a colon as an element's is checked.
bool IsNcName(const char* p, qsizetype n)
{
    // ASCII goes by the class table, so ':' and other signs fail; a character past ASCII goes by
    // the range tables. An empty name gives false.
    bool first = true;
    for (qsizetype i = 0; i < n;) {
        int length = 1;
        const char32_t c = DecodeAt(p + i, length);
        const bool ok = c < 0x80 ? (ClassOf(char(c)) & (first ? NameStart : NameChar)) != 0
                        : first  ? InRanges(NameStartRanges, std::size(NameStartRanges), c)
                                 : InRanges(NameCharRanges, std::size(NameCharRanges), c);
        if (!ok) {
            return false;
        }
        first = false;
        i += length;
    }
    return n > 0;
}

// An element's name: its prefix and its local part are names without a colon.
bool IsElementName(const char* p, qsizetype n, qsizetype prefix)
{
    // With a prefix, the colon at index prefix is left out and both sides must be names: "w:t"
    // checks "w" and "t".
    if (prefix == 0) {
        return IsNcName(p, n);
    }
    return IsNcName(p, prefix) && IsNcName(p + prefix + 1, n - prefix - 1);
}

} // namespace

// The URIs given here are what NamespaceId maps to ids 1, 2 and on; every prefix-cache slot starts
// at -1, meaning empty.
TXmlScanner::TXmlScanner(QIODevice& device, const QString& part, std::vector<QByteArray> namespaces)
    : m_device(device)
    , m_part(part)
    , m_namespaces(std::move(namespaces))
{
    m_prefixCache.fill(-1);
}

TXmlScanner::~TXmlScanner() = default;

// Keeps only the first message, so the earliest cause is what is reported; Next tests m_error
// first, which makes the failure final.
TXmlScanner::TEvent TXmlScanner::Fail(const QString& what)
{
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("файл пошкоджено (%1: %2)").arg(m_part, what);
    }
    return TEvent::Failed;
}

// Same as Fail, with a message for input that breaks the import limits rather than the XML rules.
TXmlScanner::TEvent TXmlScanner::Refuse(const QString& what)
{
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("файл пошкоджено або створено навмисно (%1: %2)").arg(m_part, what);
    }
    return TEvent::Failed;
}

// Fail and Refuse for the scanners, which return a TStep.
TXmlScanner::TStep TXmlScanner::FailStep(const QString& what)
{
    Fail(what);
    return TStep::Failed;
}

TXmlScanner::TStep TXmlScanner::RefuseStep(const QString& what)
{
    Refuse(what);
    return TStep::Failed;
}

// --- Reading ---

qint64 TXmlScanner::ReadSource(char* data, qint64 maxSize)
{
    // With no decoder the part is UTF-8 and goes straight into the caller's buffer.
    if (!m_decoder) {
        return m_device.read(data, maxSize);
    }
    // Another encoding: its bytes are read a chunk at a time and handed on as UTF-8.
    while (m_raw.isEmpty()) {
        // m_raw holds converted bytes not yet handed out; the loop reads again when a chunk
        // converts to nothing, as when it holds only part of a character that the decoder keeps
        // for the next chunk.
        QByteArray chunk(ChunkBytes, Qt::Uninitialized);
        const qint64 n = m_device.read(chunk.data(), chunk.size());
        // 0 is the end of the part and a negative value a read error; Fill takes both as they are.
        if (n <= 0) {
            return n;
        }
        chunk.truncate(n);
        // The decoder keeps its state between calls, so a character split across two chunks
        // decodes once it is whole.
        m_raw = QString(m_decoder->decode(chunk)).toUtf8();
        if (m_decoder->hasError()) {
            m_error = QStringLiteral("файл пошкоджено (%1: %2)")
                          .arg(m_part, QStringLiteral("байти не відповідають кодуванню частини"));
            return -1;
        }
    }
    // Hands out at most maxSize bytes; the rest stays in m_raw for the next call.
    const qint64 n = std::min<qint64>(maxSize, m_raw.size());
    std::memcpy(data, m_raw.constData(), size_t(n));
    m_raw.remove(0, n);
    return n;
}

// Drops every byte before keepFrom, keeps the rest at the front and reads after it. Callers pass
// m_pos, so m_pos becomes 0 and the token being scanned starts the buffer; offsets kept elsewhere,
// such as m_textAt and attribute offsets, are not moved, which is why they hold only until the
// next Next.
bool TXmlScanner::Fill(qsizetype keepFrom)
{
    // What is still wanted moves to the front; the read is at least as long as it.
    const qsizetype kept = m_end - keepFrom;
    // The read is as long as what is kept, so a long token doubles its room each time: 300 KiB
    // kept reads up to 300 KiB more into a 600 KiB buffer, and the repeated rescans of that token
    // stay in proportion to its length.
    const qsizetype want = std::max(ChunkBytes, kept);
    // A new buffer only when the kept bytes and the read do not both fit; otherwise the kept bytes
    // move down in place.
    if (kept + want > m_capacity) {
        const qsizetype capacity = kept + want;
        std::unique_ptr<char[]> buffer(new char[size_t(capacity)]);
        if (kept > 0) {
            std::memcpy(buffer.get(), m_buffer.get() + keepFrom, size_t(kept));
        }
        m_buffer = std::move(buffer);
        m_capacity = capacity;
    } else if (keepFrom > 0 && kept > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + keepFrom, size_t(kept));
    }
    // m_clean moves with the bytes, so what was already checked is not checked again.
    m_pos -= keepFrom;
    m_clean -= keepFrom;
    m_end = kept;
    // One read at a time: a reader that has what it wants stops before the part's end, as
    // QXmlStreamReader did, and the last read is where a damaged zip entry tells so.
    while (!m_eof && m_end == kept) {
        // Loops only while a read gives nothing and the part has not ended, so the first read that
        // gives any bytes ends it.
        const qint64 n = ReadSource(m_buffer.get() + m_end, want);
        if (n < 0) {
            if (m_error.isEmpty()) {
                m_error =
                    ZipEntryTooLarge(&m_device)
                        ? QStringLiteral("частина %1 завелика").arg(m_part)
                        : QStringLiteral("файл пошкоджено (%1: %2)").arg(m_part, m_device.errorString());
            }
            return false;
        }
        m_eof = n == 0;
        m_end += n;
    }
    // Checks the new bytes from m_clean on; a character cut at the old end is checked now that it
    // may be whole.
    Validate();
    return true;
}

// Moves m_clean over the bytes that are UTF-8 of XML characters; the first that
// is not stops it, and m_badBytes says why once the scan reaches it.
void TXmlScanner::Validate()
{
    // Once a bad byte is found m_clean stays before it for good; Next and NeedMore report
    // m_badBytes when the scan reaches it.
    if (!m_badBytes.isEmpty()) {
        return;
    }
    const auto* const base = reinterpret_cast<const unsigned char*>(m_buffer.get());
    const unsigned char* p = base + m_clean;
    const unsigned char* const e = base + m_end;
    // A word-at-a-time test: a byte from 0x80 up sets a High bit, and (w - Below20) & ~w & High is
    // nonzero when some byte is below 0x20. A hit only sends the loop to the exact byte-by-byte
    // check below.
    constexpr quint64 High = 0x8080808080808080ULL;
    constexpr quint64 Below20 = 0x2020202020202020ULL;
    while (p < e) {
        // Plain ASCII without control characters, eight bytes at a time.
        while (e - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if ((w & High) != 0 || ((w - Below20) & ~w & High) != 0) {
                break;
            }
            p += 8;
        }
        if (p >= e) {
            break;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            // Control characters other than tab, LF and CR are not XML characters.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                m_badBytes = QStringLiteral("недопустимий символ з кодом %1").arg(c);
                break;
            }
            ++p;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t least = 0;
        // Lead bytes 0xC0, 0xC1 and 0xF5 up could only start overlong or out-of-range sequences,
        // and 0x80 to 0xBF here is a stray continuation, so all of them fall to the else.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
            least = 0x10000;
        } else {
            m_badBytes = QStringLiteral("байти не є текстом UTF-8");
            break;
        }
        if (e - p < length) {
            // A character cut by the end of what was read: the next read completes it.
            bool fits = true;
            // The bytes that did arrive must already be continuations; only then is the character
            // left for the next read, with m_clean before it.
            for (const unsigned char* q = p + 1; q < e; ++q) {
                fits = fits && (*q & 0xC0) == 0x80;
            }
            if (!fits) {
                m_badBytes = QStringLiteral("байти не є текстом UTF-8");
            } else if (m_eof) {
                m_end = p - base; // what the part ends in before its last character is whole is left out
            }
            break;
        }
        bool ok = true;
        for (int i = 1; i < length; ++i) {
            ok = ok && (p[i] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Rejects a bad continuation, an overlong form (0xE0 0x80 0x80 gives 0, below 0x800),
        // anything past 0x10FFFF and surrogates.
        if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            m_badBytes = QStringLiteral("байти не є текстом UTF-8");
            break;
        }
        // Well-formed UTF-8 but not XML characters; the message shows the code point as four hex
        // digits, such as U+FFFE.
        if (cp == 0xFFFE || cp == 0xFFFF) {
            m_badBytes = QStringLiteral("недопустимий символ U+%1").arg(uint(cp), 4, 16, QLatin1Char('0'));
            break;
        }
        p += length;
    }
    m_clean = p - base;
}

// The first bytes tell the encoding: UTF-8 unless a UTF-16 order mark or pattern,
// or the XML declaration, says otherwise.
bool TXmlScanner::Begin()
{
    // Runs once, from the first Next; it sizes the first buffer and reads the part's head straight
    // from the device, before any decoder exists.
    m_started = true;
    m_capacity = ChunkBytes;
    m_buffer.reset(new char[size_t(m_capacity)]);
    m_open.reserve(64);
    m_attributes.reserve(16);
    // Enough to tell an order mark or UTF-16 by, and a declaration whole; a zip entry
    // gives a whole chunk at once, so this is one read.
    const auto enough = [this] {
        const QByteArrayView head(m_buffer.get(), m_end);
        const qsizetype start = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        const QByteArrayView first = head.sliced(start);
        const bool declaration = first.startsWith("<?xml") || QByteArrayView("<?xml").startsWith(first);
        return m_end >= 4 && (!declaration || head.contains("?>") || m_end >= 1024);
    };
    while (!m_eof && !enough()) {
        // Reads only into the first chunk's free room, so the head never grows past ChunkBytes.
        const qint64 n = m_device.read(m_buffer.get() + m_end, m_capacity - m_end);
        if (n < 0) {
            m_error = ZipEntryTooLarge(&m_device)
                          ? QStringLiteral("частина %1 завелика").arg(m_part)
                          : QStringLiteral("файл пошкоджено (%1: %2)").arg(m_part, m_device.errorString());
            return false;
        }
        m_eof = n == 0;
        m_end += n;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(m_buffer.get());
    qsizetype skip = 0;
    std::optional<QStringConverter::Encoding> utf16;
    // Order marks come first; then UTF-16 without a mark is told by "<?" with zero bytes between,
    // whose bytes are content and so are not skipped; a UTF-8 mark is only skipped.
    if (m_end >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        utf16 = QStringConverter::Utf16LE;
        skip = 2;
    } else if (m_end >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        utf16 = QStringConverter::Utf16BE;
        skip = 2;
    } else if (m_end >= 4 && b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0) {
        utf16 = QStringConverter::Utf16LE;
    } else if (m_end >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?') {
        utf16 = QStringConverter::Utf16BE;
    } else if (m_end >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        skip = 3;
    }
    if (utf16) {
        m_decoder.emplace(*utf16);
    } else {
        // <?xml version="1.0" encoding="..."?>: only the name is looked for here; the
        // declaration is checked as a token.
        const QByteArrayView head(m_buffer.get() + skip, m_end - skip);
        const qsizetype close = head.indexOf("?>");
        // An encoding name is looked for only in a declaration that starts the part, has a blank
        // after "<?xml" and closes within the head; anything else is read as UTF-8.
        if (head.startsWith("<?xml") && head.size() > 5 && (ClassOf(head[5]) & Space) && close > 0) {
            const QByteArrayView decl = head.first(close);
            // The first "encoding" in the declaration is taken, then blanks, '=', blanks and a
            // quoted name; a name not written in this form leaves the part read as UTF-8.
            const qsizetype at = decl.indexOf("encoding");
            if (at > 0) {
                qsizetype p = at + 8;
                while (p < decl.size() && (ClassOf(decl[p]) & Space)) {
                    ++p;
                }
                if (p < decl.size() && decl[p] == '=') {
                    ++p;
                    while (p < decl.size() && (ClassOf(decl[p]) & Space)) {
                        ++p;
                    }
                    const char quote = p < decl.size() ? decl[p] : 0;
                    const qsizetype end = quote == '"' || quote == '\'' ? decl.indexOf(quote, p + 1) : -1;
                    if (end > p) {
                        const QByteArray name = decl.sliced(p + 1, end - p - 1).toByteArray();
                        // A name the converter knows as UTF-8 needs no decoder; any other is built
                        // by name, and a name it cannot build fails the part.
                        const auto known = QStringConverter::encodingForName(name.constData());
                        if (!known || *known != QStringConverter::Utf8) {
                            QStringDecoder decoder(name.constData());
                            if (!decoder.isValid()) {
                                Fail(QStringLiteral("кодування «%1» не підтримується")
                                         .arg(QString::fromLatin1(name)));
                                return false;
                            }
                            m_decoder.emplace(std::move(decoder));
                        }
                    }
                }
            }
        }
    }
    // The head read so far, from after any order mark, is decoded into UTF-8 and replaces the
    // buffer; UTF-8 may be longer than the source, as CJK text takes 3 bytes for UTF-16's 2, so
    // the buffer grows to fit.
    if (m_decoder) {
        // What was read so far goes through the decoder as the rest will.
        const QByteArray utf8 =
            QString(m_decoder->decode(QByteArrayView(m_buffer.get() + skip, m_end - skip))).toUtf8();
        if (m_decoder->hasError()) {
            Fail(QStringLiteral("байти не відповідають кодуванню частини"));
            return false;
        }
        if (utf8.size() > m_capacity) {
            m_capacity = utf8.size();
            m_buffer.reset(new char[size_t(m_capacity)]);
        }
        std::memcpy(m_buffer.get(), utf8.constData(), size_t(utf8.size()));
        m_end = utf8.size();
        // No order mark is in the decoded bytes, so scanning starts at 0.
        skip = 0;
    }
    // Validate starts with m_clean at 0; raising m_clean to m_pos keeps m_pos <= m_clean, which
    // every scanner assumes, whatever Validate stopped at.
    Validate();
    m_pos = skip;
    if (m_clean < m_pos) {
        m_clean = m_pos;
    }
    return true;
}

// Called when a token runs past m_clean. The bounds are tested on the bytes already seen, so a
// token over a limit is refused before the buffer grows further; tokenBytes - 1 leaves out the '<'
// as the checks on finished tags do. Then a bad byte is why the token cannot go on, the part's end
// means it is cut, and else Fill keeps the token from its start for a fresh scan.
TXmlScanner::TStep TXmlScanner::NeedMore(qsizetype tokenStart, qint64 tokenBytes, bool text)
{
    Q_UNUSED(tokenStart);
    // The bounds come first: they are what the bytes show, before any reading of them.
    if (text && tokenBytes > TImportLimits::MaxXmlTextBytes) {
        return RefuseStep(QStringLiteral("завеликий суцільний текст"));
    }
    if (!text && tokenBytes - 1 > TImportLimits::MaxXmlTagBytes) {
        return RefuseStep(QStringLiteral("завеликий тег"));
    }
    if (!m_badBytes.isEmpty()) {
        return FailStep(m_badBytes);
    }
    if (m_eof) {
        return FailStep(QStringLiteral("частина обривається посеред розмітки"));
    }
    return Fill(m_pos) ? TStep::More : TStep::Failed;
}

// --- Tokens ---

TXmlScanner::TEvent TXmlScanner::Next()
{
    // A set error makes every call after a failure return Failed again.
    if (!m_error.isEmpty()) {
        return TEvent::Failed;
    }
    if (!m_started && !Begin()) {
        return TEvent::Failed;
    }
    // The previous start tag's attributes are dropped here, so Attribute and HasAttribute answer
    // only until the next call.
    m_attributes.clear();
    if (m_pendingEnd) {
        // The end of an empty element: its name is still where the start left it.
        m_pendingEnd = false;
        CloseElement();
        return TEvent::EndElement;
    }
    for (;;) {
        // No checked bytes are left: report a bad byte, end the document when the whole part was
        // read, or read more.
        if (m_pos >= m_clean) {
            if (!m_badBytes.isEmpty()) {
                return Fail(m_badBytes);
            }
            if (m_eof && m_clean == m_end) {
                // Only after the root element closed is the end of the part a proper end.
                if (m_place == TPlace::Epilog) {
                    return TEvent::EndOfDocument;
                }
                return Fail(m_place == TPlace::Prolog
                                ? QStringLiteral("у частині немає кореневого елемента")
                                : QStringLiteral("частина обривається, не закривши елементів"));
            }
            if (!Fill(m_pos)) {
                return TEvent::Failed;
            }
            continue;
        }
        // Comments, instructions, the declaration and blanks outside the root return Done with no
        // event, and the loop goes on to the next token.
        m_event.reset();
        TStep step;
        // m_pos < m_clean here, so this byte was checked.
        if (m_buffer[size_t(m_pos)] == '<') {
            step = ScanMarkup();
        } else {
            step = ScanText();
        }
        // Any finished or failed token clears m_atStart, so the declaration is accepted only as
        // the very first token; a token waiting for more bytes keeps it.
        if (step != TStep::More) {
            m_atStart = false;
        }
        if (step == TStep::Failed) {
            return TEvent::Failed;
        }
        if (step == TStep::Done && m_event) {
            return *m_event;
        }
    }
}

TXmlScanner::TStep TXmlScanner::ScanText()
{
    // Scans one run of character data up to a '<'. It is delivered whole: reaching m_clean before
    // a '<' asks for more bytes and the scan starts over, until MaxXmlTextBytes is passed.
    const char* const base = m_buffer.get();
    const char* const b = base + m_pos;
    const char* const e = base + m_clean;
    // Text may end only at a '<' or at the end of the part.
    const bool last = m_eof && m_clean == m_end;
    const char* p = b;
    // plain stays true while no reference or '\r' is seen, so AppendText can copy the bytes
    // without Decode.
    bool plain = true;
    while (p < e) {
        if (!(ClassOf(*p) & TextStop)) {
            ++p;
            continue;
        }
        const char c = *p;
        if (c == '<') {
            break;
        }
        if (c == '&') {
            QString why;
            // 0 means the reference is cut by the end of the checked bytes, not that it is wrong.
            const qsizetype n = CheckReference(p + 1, e, why);
            if (n == 0) {
                return NeedMore(m_pos, e - b, true);
            }
            if (n < 0) {
                return FailStep(why);
            }
            plain = false;
            p += 1 + n;
            continue;
        }
        if (c == '\r') {
            plain = false;
        } else if (c == ']') {
            // A ']' needs the two bytes after it to rule out "]]>"; at the very end of the part
            // fewer may follow.
            if (e - p < 3 && !last) {
                return NeedMore(m_pos, e - b, true);
            }
            if (e - p >= 3 && p[1] == ']' && p[2] == '>') {
                return FailStep(QStringLiteral("у тексті трапилося «]]>»"));
            }
        }
        ++p;
    }
    // Only at the very end of the part may text end without a '<'.
    if (p == e && !last) {
        return NeedMore(m_pos, e - b, true);
    }
    if (p - b > TImportLimits::MaxXmlTextBytes) {
        return RefuseStep(QStringLiteral("завеликий суцільний текст"));
    }
    // Outside the root only blanks may stand; they are consumed with no event.
    if (m_place != TPlace::Content) {
        for (const char* q = b; q < p; ++q) {
            if (!(ClassOf(*q) & Space)) {
                return FailStep(m_place == TPlace::Prolog
                                    ? QStringLiteral("текст перед кореневим елементом")
                                    : QStringLiteral("зайвий вміст після кореневого елемента"));
            }
        }
    } else {
        // The text is kept as an offset into the buffer, which AppendText reads before the next
        // Next.
        m_textAt = m_pos;
        m_textSize = p - b;
        m_textPlain = plain;
        m_textRaw = false;
        m_event = TEvent::Text;
    }
    m_pos += p - b;
    return TStep::Done;
}

TXmlScanner::TStep TXmlScanner::ScanMarkup()
{
    const char* const b = m_buffer.get() + m_pos;
    const qsizetype have = m_clean - m_pos;
    // Two bytes are needed to tell the kind of markup by the byte after '<'.
    if (have < 2) {
        return NeedMore(m_pos, have, false);
    }
    switch (b[1]) {
    case '/':
        return ScanEndTag();
    case '?':
        // Only as the first token and with a blank after "<?xml" is this the declaration;
        // "<?xml-stylesheet" is not, so it goes to ScanInstruction.
        if (m_atStart && have >= 6 && QByteArrayView(b, 5) == "<?xml" && (ClassOf(b[5]) & Space)) {
            return ScanDeclaration();
        }
        // At the start, fewer than 6 bytes could still be the declaration, so they wait unless the
        // part has ended.
        if (m_atStart && have < 6 && !(m_eof && m_clean == m_end)) {
            return NeedMore(m_pos, have, false);
        }
        return ScanInstruction();
    case '!': {
        // Nine bytes cover the longest opener, "<![CDATA["; fewer bytes that are still the
        // beginning of an opener wait for more.
        const QByteArrayView head(b, std::min<qsizetype>(have, 9));
        if (head.startsWith("<!--")) {
            return ScanComment();
        }
        if (head.startsWith("<![CDATA[")) {
            return ScanCData();
        }
        if (head.startsWith("<!DOCTYPE")) {
            // No DTD is read, so there are no entities beyond the five PredefinedEntity knows.
            return RefuseStep(QStringLiteral("оголошення DOCTYPE у частині книги не допускається"));
        }
        if (QByteArrayView("<!--").startsWith(head) || QByteArrayView("<![CDATA[").startsWith(head) ||
            QByteArrayView("<!DOCTYPE").startsWith(head)) {
            return NeedMore(m_pos, have, false);
        }
        return FailStep(QStringLiteral("незрозуміла розмітка «<!»"));
    }
    default:
        // Anything else after '<' is taken as a start tag, whose name check rejects what is not
        // one.
        return ScanStartTag();
    }
}

qsizetype TXmlScanner::CheckReference(const char* p, const char* end, QString& why)
{
    // p is just after '&'. Returns the bytes from p through the ';', 0 when the checked bytes end
    // before that can be decided, or -1 with why set; "&#x41;" gives 5, for "#x41;".
    const char* q = p;
    if (q >= end) {
        return 0;
    }
    if (*q == '#') {
        ++q;
        // Only a lowercase 'x' marks hexadecimal; "&#X41;" fails on the 'X'.
        const bool hex = q < end && *q == 'x';
        if (hex) {
            ++q;
        }
        const char* digits = q;
        quint32 value = 0;
        while (q < end && *q != ';') {
            const char c = *q;
            int d;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')) {
                d = (c | 0x20) - 'a' + 10;
            } else {
                why = QStringLiteral("неправильне посилання на символ");
                return -1;
            }
            // Capping at 0x110000, which is no XML character, keeps long digit runs from
            // overflowing and still fails them below.
            value = std::min<quint32>(value * (hex ? 16 : 10) + quint32(d), 0x110000);
            ++q;
        }
        if (q >= end) {
            return 0;
        }
        // An empty number, as in "&#;" or "&#x;", fails like a value that is no XML character.
        if (q == digits || !IsXmlChar(value)) {
            why = QStringLiteral("неправильне посилання на символ");
            return -1;
        }
        return q + 1 - p;
    }
    // Entity names are taken in ASCII only, which is all the five known ones need.
    if (!(ClassOf(*q) & NameStart)) {
        why = QStringLiteral("знак «&» не починає посилання");
        return -1;
    }
    while (q < end && (ClassOf(*q) & NameChar)) {
        ++q;
    }
    if (q >= end) {
        return 0;
    }
    if (*q != ';') {
        why = QStringLiteral("знак «&» не починає посилання");
        return -1;
    }
    if (!PredefinedEntity(QByteArrayView(p, q - p))) {
        why = QStringLiteral("невідома сутність «&%1;»").arg(QString::fromUtf8(p, q - p));
        return -1;
    }
    return q + 1 - p;
}

TXmlScanner::TStep TXmlScanner::ScanStartTag()
{
    const char* const base = m_buffer.get();
    const char* const b = base + m_pos;
    const char* const e = base + m_clean;
    const auto more = [&] { return NeedMore(m_pos, e - b, false); };
    const char* p = b + 1;
    // b[1] exists because ScanMarkup saw two bytes. A name may begin with a byte past ASCII, which
    // only the full check below accepts or rejects.
    if (!(ClassOf(*p) & (NameStart | High))) {
        return FailStep(QStringLiteral("після «<» немає імені елемента"));
    }
    const char* const name = p;
    bool high = false;
    // ':' has no class, so it is let into the name here and PrefixSize checks where it stands.
    while (p < e && ((ClassOf(*p) & (NameChar | High)) || *p == ':')) {
        high = high || (ClassOf(*p) & High);
        ++p;
    }
    if (p >= e) {
        return more();
    }
    const qsizetype nameSize = p - name;
    const qsizetype prefix = PrefixSize(name, nameSize);
    // Names with bytes past ASCII get the full character check; an ASCII name was checked as it
    // was scanned, so only the local part's first byte is left: "a:1b" fails there.
    if (prefix < 0 || (high ? !IsElementName(name, nameSize, prefix)
                            : (prefix > 0 && !(ClassOf(name[prefix + 1]) & NameStart)))) {
        return FailStep(QStringLiteral("неправильне ім’я елемента"));
    }
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        const char* const blank = p;
        while (p < e && (ClassOf(*p) & Space)) {
            ++p;
        }
        if (p >= e) {
            return more();
        }
        if (*p == '>') {
            ++p;
            break;
        }
        // '/' must be followed at once by '>' and ends an empty element.
        if (*p == '/') {
            if (p + 1 >= e) {
                return more();
            }
            if (p[1] != '>') {
                return FailStep(QStringLiteral("неправильно записаний тег"));
            }
            empty = true;
            p += 2;
            break;
        }
        // An attribute must follow a blank: <a x="1"y="2"> fails at 'y'.
        if (p == blank || !(ClassOf(*p) & AttributeStart)) {
            return FailStep(QStringLiteral("неправильно записаний тег"));
        }
        TAttribute a;
        // Offsets count from the buffer's start; they stay right because a cut tag is scanned over
        // again after Fill.
        a.Name = p - base;
        ++p; // a few signs may begin a name they may not go on in
        while (p < e && ((ClassOf(*p) & AttributeChar) || *p == ':')) {
            ++p;
        }
        if (p >= e) {
            return more();
        }
        a.NameSize = p - base - a.Name;
        a.Prefix = PrefixSize(base + a.Name, a.NameSize);
        if (a.Prefix < 0) {
            return FailStep(QStringLiteral("неправильне ім’я атрибута"));
        }
        // Blanks may stand on both sides of '='.
        while (p < e && (ClassOf(*p) & Space)) {
            ++p;
        }
        if (p >= e) {
            return more();
        }
        if (*p != '=') {
            return FailStep(QStringLiteral("атрибут без значення"));
        }
        ++p;
        while (p < e && (ClassOf(*p) & Space)) {
            ++p;
        }
        if (p >= e) {
            return more();
        }
        const char quote = *p;
        if (quote != '"' && quote != '\'') {
            return FailStep(QStringLiteral("значення атрибута не в лапках"));
        }
        ++p;
        a.Value = p - base;
        for (;;) {
            // Skips bytes that need no look, including the quote that does not close this value.
            while (p < e && !(ClassOf(*p) & ValueStop)) {
                ++p;
            }
            if (p >= e) {
                return more();
            }
            const char c = *p;
            if (c == quote) {
                break;
            }
            // A raw '<' may not stand in a value.
            if (c == '<') {
                return FailStep(QStringLiteral("знак «<» у значенні атрибута"));
            }
            if (c == '&') {
                QString why;
                const qsizetype n = CheckReference(p + 1, e, why);
                if (n == 0) {
                    return more();
                }
                if (n < 0) {
                    return FailStep(why);
                }
                a.Plain = false;
                p += 1 + n;
                continue;
            }
            // Tab, LF or CR: Decode must turn it into a space, so the value is no longer plain.
            if (c != '"' && c != '\'') {
                a.Plain = false; // a blank to normalise
            }
            ++p;
        }
        a.ValueSize = p - base - a.Value;
        ++p;
        m_attributes.push_back(a);
        // Said at once, as a tag may go on for a megabyte.
        if (qsizetype(m_attributes.size()) > TImportLimits::MaxXmlAttributes) {
            return RefuseStep(
                QStringLiteral("елемент має понад %1 атрибутів").arg(TImportLimits::MaxXmlAttributes));
        }
    }
    // Counts the tag's bytes after its '<'; NeedMore applies the same bound while the tag is still
    // incomplete.
    if (p - b - 1 > TImportLimits::MaxXmlTagBytes) {
        return RefuseStep(QStringLiteral("завеликий тег"));
    }
    // A second root element.
    if (m_place == TPlace::Epilog) {
        return FailStep(QStringLiteral("зайвий вміст після кореневого елемента"));
    }
    const qsizetype nameAt = name - base;
    // m_pos moves past the tag before OpenElement; on failure the error is already set, so the
    // position no longer matters.
    m_pos = p - base;
    if (!OpenElement(nameAt, nameSize, prefix, empty)) {
        return TStep::Failed;
    }
    m_event = TEvent::StartElement;
    return TStep::Done;
}

bool TXmlScanner::OpenElement(qsizetype nameAt, qsizetype nameSize, qsizetype prefix, bool empty)
{
    // An empty element is not held to the depth bound, as it closes on the next call.
    if (!empty && m_depth + 1 > TImportLimits::MaxXmlDepth) {
        Refuse(QStringLiteral("елементи вкладено глибше ніж на %1 рівнів").arg(TImportLimits::MaxXmlDepth));
        return false;
    }
    const qint64 count = qint64(m_attributes.size());
    // Only elements wider than NarrowElement count; their pairwise repeat check below costs about
    // count squared.
    if (count > NarrowElement) {
        m_attributeWork += count * count;
        if (m_attributeWork > MaxAttributeWork) {
            Refuse(QStringLiteral("забагато елементів з сотнями атрибутів"));
            return false;
        }
    }
    TOpenElement open;
    // The binding stack's size and the default namespace are saved so CloseElement can restore
    // both.
    open.Bindings = m_bindings.size();
    open.DefaultNs = m_defaultNs;
    // Declarations first: they hold for the element's own name and attributes.
    bool declared = false;
    for (TAttribute& a : m_attributes) {
        const QByteArrayView qname = View(a.Name, a.NameSize);
        // A declaration is "xmlns" itself or "xmlns:" plus a prefix, for which PrefixSize gives 5.
        const bool isDefault = qname == "xmlns";
        if (!isDefault && !(a.Prefix == 5 && qname.startsWith("xmlns"))) {
            continue;
        }
        a.Ns = Declaration;
        std::string uri;
        if (a.Plain) {
            uri.assign(m_buffer.get() + a.Value, size_t(a.ValueSize));
        } else {
            Decode(uri, m_buffer.get() + a.Value, m_buffer.get() + a.Value + a.ValueSize, true, true);
        }
        TBinding binding;
        binding.Uri = uri;
        // An empty URI undeclares the default namespace; a URI not in the constructor's list maps
        // to OtherNamespace.
        binding.Ns =
            uri.empty() ? NoNamespace : NamespaceId(QByteArrayView(uri.data(), qsizetype(uri.size())));
        if (!isDefault) {
            // The prefix is what follows "xmlns:", six bytes in.
            binding.Prefix.assign(m_buffer.get() + a.Name + 6, size_t(a.NameSize - 6));
            const bool xmlPrefix = binding.Prefix == "xml";
            // A prefixed declaration may not be empty, may not bind xmlns, may bind xml only to
            // its own URI and that URI only to xml, and may never use the xmlns URI.
            if (uri.empty() || binding.Prefix == "xmlns" ||
                xmlPrefix != (uri == XmlNamespaceUri.toStdString()) ||
                uri == XmlnsNamespaceUri.toStdString()) {
                Fail(QStringLiteral("неправильне оголошення простору імен"));
                return false;
            }
        } else {
            // The default namespace may be neither the xml nor the xmlns URI.
            if (uri == XmlNamespaceUri.toStdString() || uri == XmlnsNamespaceUri.toStdString()) {
                Fail(QStringLiteral("неправильне оголошення простору імен"));
                return false;
            }
            // Set as soon as it is read, so the element's own name below is in its new default
            // namespace.
            m_defaultNs = binding.Ns;
        }
        m_bindings.push_back(std::move(binding));
        declared = true;
    }
    if (declared) {
        // Cache slots hold binding indexes, and a new binding may shadow a cached one for the same
        // prefix, so the cache is emptied.
        m_prefixCache.fill(-1);
    }
    int ns = m_defaultNs;
    if (prefix > 0) {
        // An undeclared "xml" prefix falls back to XmlBinding; any other undeclared prefix fails.
        const int binding = ResolvePrefix(View(nameAt, prefix));
        if (binding < 0) {
            Fail(QStringLiteral("префікс простору імен «%1» не оголошено")
                     .arg(QString::fromUtf8(m_buffer.get() + nameAt, prefix)));
            return false;
        }
        // The element's namespace id: the xml URI's id for xml, else the id its binding holds.
        ns = binding == XmlBinding ? NamespaceId(XmlNamespaceUri) : m_bindings[size_t(binding)].Ns;
    }
    for (TAttribute& a : m_attributes) {
        // Declarations and unprefixed attributes keep the namespace they have; only prefixed ones
        // are resolved.
        if (a.Ns == Declaration || a.Prefix == 0) {
            continue;
        }
        a.Binding = ResolvePrefix(View(a.Name, a.Prefix));
        if (a.Binding < 0) {
            Fail(QStringLiteral("префікс простору імен «%1» не оголошено")
                     .arg(QString::fromUtf8(m_buffer.get() + a.Name, a.Prefix)));
            return false;
        }
        a.Ns = a.Binding == XmlBinding ? NamespaceId(XmlNamespaceUri) : m_bindings[size_t(a.Binding)].Ns;
    }
    // Repeated attributes, by their written names and by namespace and local name.
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const TAttribute& a = m_attributes[i];
        for (size_t j = i + 1; j < m_attributes.size(); ++j) {
            const TAttribute& o = m_attributes[j];
            if (a.Ns == Declaration || o.Ns == Declaration) {
                continue; // QXmlStreamReader lets a declaration repeat; the last one holds
            }
            bool same = SameBytes(View(a.Name, a.NameSize), View(o.Name, o.NameSize));
            // Different written names can still repeat: with xmlns:a="u" and xmlns:b="u", a:x and
            // b:x are the same attribute. The URIs are compared rather than Ns ids, since every
            // URI outside the list shares OtherNamespace.
            if (!same && a.Prefix > 0 && o.Prefix > 0 && a.Ns != Declaration && o.Ns != Declaration &&
                a.NameSize - a.Prefix == o.NameSize - o.Prefix &&
                SameBytes(View(a.Name + a.Prefix, a.NameSize - a.Prefix),
                          View(o.Name + o.Prefix, o.NameSize - o.Prefix))) {
                same = SameBytes(BindingUri(a.Binding), BindingUri(o.Binding));
            }
            if (same) {
                Fail(QStringLiteral("атрибут «%1» повторюється")
                         .arg(QString::fromUtf8(m_buffer.get() + o.Name, o.NameSize)));
                return false;
            }
        }
    }
    open.Ns = ns;
    // Short names are stored end to end in m_names from this offset, which CloseElement cuts back
    // to; a longer name keeps only its size and hash.
    open.NameOffset = qsizetype(m_names.size());
    open.NameSize = nameSize;
    if (nameSize <= MaxKeptName) {
        m_names.append(m_buffer.get() + nameAt, size_t(nameSize));
    } else {
        open.NameHash = NameHash(m_buffer.get() + nameAt, nameSize);
    }
    m_open.push_back(open);
    ++m_depth;
    m_place = TPlace::Content;
    // m_name is the local part after any prefix and its colon.
    m_name = View(nameAt + (prefix > 0 ? prefix + 1 : 0), nameSize - (prefix > 0 ? prefix + 1 : 0));
    m_nameNs = ns;
    // An empty element gets its EndElement on the next Next.
    m_pendingEnd = empty;
    return true;
}

void TXmlScanner::CloseElement()
{
    // Takes the namespace of the element being closed from its entry; m_name is set by the caller,
    // or still holds the start tag's for an empty element.
    const TOpenElement& open = m_open.back();
    m_nameNs = open.Ns;
    // Bindings the element declared are dropped; the cache may point at them, so it is emptied
    // too.
    if (m_bindings.size() != open.Bindings) {
        m_bindings.resize(open.Bindings);
        m_prefixCache.fill(-1);
    }
    m_defaultNs = open.DefaultNs;
    m_names.resize(size_t(open.NameOffset));
    m_open.pop_back();
    // Closing the root moves to the epilog, where only blanks, comments and instructions may
    // follow.
    if (--m_depth == 0) {
        m_place = TPlace::Epilog;
    }
}

QByteArrayView TXmlScanner::BindingUri(int binding) const
{
    // XmlBinding is the implicit xml prefix, which has no entry in m_bindings.
    if (binding == XmlBinding) {
        return XmlNamespaceUri;
    }
    const std::string& uri = m_bindings[size_t(binding)].Uri;
    return QByteArrayView(uri.data(), qsizetype(uri.size()));
}

// prefix must not be empty, as its first and last bytes are read; callers pass only prefixes of at
// least one byte.
int TXmlScanner::ResolvePrefix(QByteArrayView prefix)
{
    // Prefixes are few and used over and over: the last binding found for each is remembered.
    const size_t slot = (size_t(prefix.size()) * 31 + static_cast<unsigned char>(prefix.front()) * 7 +
                         static_cast<unsigned char>(prefix.back())) %
                        m_prefixCache.size();
    // The slot comes from the prefix's size and first and last bytes; a hit is confirmed by
    // comparing bytes, so two prefixes sharing a slot only cost a search.
    const int cached = m_prefixCache[slot];
    if (cached >= 0 && SameBytes(QByteArrayView(m_bindings[size_t(cached)].Prefix.data(),
                                                qsizetype(m_bindings[size_t(cached)].Prefix.size())),
                                 prefix)) {
        return cached;
    }
    // Searches from the newest binding, so an inner declaration shadows an outer one; default
    // bindings have an empty prefix and are skipped.
    for (size_t i = m_bindings.size(); i-- > 0;) {
        const std::string& p = m_bindings[i].Prefix;
        if (!p.empty() && SameBytes(QByteArrayView(p.data(), qsizetype(p.size())), prefix)) {
            m_prefixCache[slot] = int(i);
            return int(i);
        }
    }
    // xml is bound without being declared.
    if (prefix == "xml") {
        return XmlBinding;
    }
    return -1;
}

int TXmlScanner::NamespaceId(QByteArrayView uri) const
{
    // A linear search of the constructor's list with 1-based ids: with {A, B} the URI B gives 2,
    // and an unlisted URI gives OtherNamespace.
    for (size_t i = 0; i < m_namespaces.size(); ++i) {
        if (m_namespaces[i] == uri) {
            return int(i) + 1;
        }
    }
    return OtherNamespace;
}

TXmlScanner::TStep TXmlScanner::ScanEndTag()
{
    const char* const base = m_buffer.get();
    const char* const b = base + m_pos;
    const char* const e = base + m_clean;
    const char* p = b + 2;
    if (p >= e) {
        return NeedMore(m_pos, e - b, false);
    }
    if (!(ClassOf(*p) & (NameStart | High))) {
        return FailStep(QStringLiteral("після «</» немає імені елемента"));
    }
    const char* const name = p;
    // The name is not checked as a name: it must equal the start tag's, which was.
    while (p < e && ((ClassOf(*p) & (NameChar | High)) || *p == ':')) {
        ++p;
    }
    const qsizetype nameSize = p - name;
    while (p < e && (ClassOf(*p) & Space)) {
        ++p;
    }
    if (p >= e) {
        return NeedMore(m_pos, e - b, false);
    }
    // An end tag takes no attributes, only blanks before its '>'.
    if (*p != '>') {
        return FailStep(QStringLiteral("неправильно записаний закривальний тег"));
    }
    ++p;
    if (p - b - 1 > TImportLimits::MaxXmlTagBytes) {
        return RefuseStep(QStringLiteral("завеликий тег"));
    }
    // With nothing open, an end tag is either after the root or stray before it.
    if (m_open.empty()) {
        return FailStep(m_place == TPlace::Epilog ? QStringLiteral("зайвий вміст після кореневого елемента")
                                                  : QStringLiteral("закривальний тег без відкривального"));
    }
    const TOpenElement& open = m_open.back();
    const bool same =
        open.NameSize == nameSize &&
        (nameSize <= MaxKeptName ? SameBytes(QByteArrayView(m_names.data() + open.NameOffset, nameSize),
                                             QByteArrayView(name, nameSize))
                                 : open.NameHash == NameHash(name, nameSize));
    if (!same) {
        return FailStep(QStringLiteral("закривальний тег не відповідає відкривальному"));
    }
    const qsizetype prefix = PrefixSize(name, nameSize);
    // m_name points at the end tag's local part and is set before CloseElement pops the entry.
    m_name = QByteArrayView(name + (prefix > 0 ? prefix + 1 : 0), nameSize - (prefix > 0 ? prefix + 1 : 0));
    CloseElement();
    m_pos = p - base;
    m_event = TEvent::EndElement;
    return TStep::Done;
}

TXmlScanner::TStep TXmlScanner::ScanComment()
{
    // A comment gives no event; it is only consumed.
    const char* const b = m_buffer.get() + m_pos;
    const char* const e = m_buffer.get() + m_clean;
    const char* p = b + 4;
    for (;;) {
        const auto* dash =
            static_cast<const char*>(std::memchr(p, '-', size_t(std::max<qsizetype>(0, e - p))));
        // The two bytes after a '-' must be in to tell "--" from "-->"; otherwise more is read and
        // the scan starts again at the comment's start.
        if (!dash || dash + 2 >= e) {
            if (e - b - 1 > TImportLimits::MaxXmlTagBytes) {
                return RefuseStep(QStringLiteral("завеликий суцільний текст"));
            }
            // tokenBytes 0 keeps NeedMore's bounds from firing; the size bound is tested just
            // above.
            return NeedMore(m_pos, 0, true);
        }
        if (dash[1] != '-') {
            p = dash + 1;
            continue;
        }
        // "--" may only stand as the start of the closing "-->".
        if (dash[2] != '>') {
            return FailStep(QStringLiteral("у коментарі трапилося «--»"));
        }
        p = dash + 3;
        break;
    }
    if (p - b - 1 > TImportLimits::MaxXmlTagBytes) {
        return RefuseStep(QStringLiteral("завеликий суцільний текст"));
    }
    m_pos += p - b;
    return TStep::Done;
}

TXmlScanner::TStep TXmlScanner::ScanCData()
{
    const char* const b = m_buffer.get() + m_pos;
    const char* const e = m_buffer.get() + m_clean;
    // CDATA is text, so it may only stand inside the root.
    if (m_place != TPlace::Content) {
        return FailStep(m_place == TPlace::Prolog ? QStringLiteral("текст перед кореневим елементом")
                                                  : QStringLiteral("зайвий вміст після кореневого елемента"));
    }
    // The text starts after the 9 bytes of "<![CDATA[".
    const char* const text = b + 9;
    const char* p = text;
    for (;;) {
        const auto* bracket =
            static_cast<const char*>(std::memchr(p, ']', size_t(std::max<qsizetype>(0, e - p))));
        // Two bytes after a ']' are needed to see "]]>".
        if (!bracket || bracket + 2 >= e) {
            if (e - b - 1 > TImportLimits::MaxXmlTagBytes) {
                return RefuseStep(QStringLiteral("завеликий суцільний текст"));
            }
            return NeedMore(m_pos, 0, true);
        }
        if (bracket[1] == ']' && bracket[2] == '>') {
            p = bracket;
            break;
        }
        p = bracket + 1;
    }
    if (p + 3 - b - 1 > TImportLimits::MaxXmlTagBytes) {
        return RefuseStep(QStringLiteral("завеликий суцільний текст"));
    }
    m_textAt = text - m_buffer.get();
    m_textSize = p - text;
    // Raw text: Decode turns only its '\r' into line ends and leaves '&' alone, and with no '\r'
    // AppendText copies it as it is.
    m_textPlain = !std::memchr(text, '\r', size_t(p - text));
    m_textRaw = true;
    m_event = TEvent::Text;
    m_pos += p + 3 - b;
    return TStep::Done;
}

TXmlScanner::TStep TXmlScanner::ScanInstruction()
{
    const char* const b = m_buffer.get() + m_pos;
    const char* const e = m_buffer.get() + m_clean;
    const char* p = b + 2;
    if (p >= e) {
        return NeedMore(m_pos, e - b, false);
    }
    // An instruction gives no event; its target is checked and the rest skipped up to "?>".
    if (!(ClassOf(*p) & (NameStart | High))) {
        return FailStep(QStringLiteral("неправильна інструкція обробки"));
    }
    const char* const target = p;
    // ':' stops the target, and the next check then fails it.
    while (p < e && (ClassOf(*p) & (NameChar | High))) {
        ++p;
    }
    if (p >= e) {
        return NeedMore(m_pos, e - b, false);
    }
    if (!IsNcName(target, p - target)) {
        return FailStep(QStringLiteral("неправильна інструкція обробки"));
    }
    // A target of "xml" in any case is reserved; the real declaration is taken by ScanMarkup only
    // as the first token.
    if (p - target == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l') {
        return FailStep(QStringLiteral("оголошення XML не на початку частини"));
    }
    // The target ends the instruction, or a blank parts it from what follows.
    if (*p == '?') {
        if (p + 1 >= e) {
            return NeedMore(m_pos, e - b, false);
        }
        if (p[1] != '>') {
            return FailStep(QStringLiteral("неправильна інструкція обробки"));
        }
    } else if (!(ClassOf(*p) & Space)) {
        return FailStep(QStringLiteral("неправильна інструкція обробки"));
    }
    // Searches "?>" from after the target; a '?' not followed by '>' is part of the instruction's
    // data.
    for (;;) {
        const auto* mark =
            static_cast<const char*>(std::memchr(p, '?', size_t(std::max<qsizetype>(0, e - p))));
        if (!mark || mark + 1 >= e) {
            return NeedMore(m_pos, e - b, false);
        }
        if (mark[1] == '>') {
            p = mark + 2;
            break;
        }
        p = mark + 1;
    }
    if (p - b - 1 > TImportLimits::MaxXmlTagBytes) {
        return RefuseStep(QStringLiteral("завеликий тег"));
    }
    m_pos += p - b;
    return TStep::Done;
}

// <?xml version="1.0" encoding="..." standalone="..."?> at the very start.
TXmlScanner::TStep TXmlScanner::ScanDeclaration()
{
    const char* const b = m_buffer.get() + m_pos;
    const char* const e = m_buffer.get() + m_clean;
    // The first '>' ends the declaration, and the byte before it must be '?'.
    const auto* close = static_cast<const char*>(std::memchr(b, '>', size_t(e - b)));
    if (!close) {
        return NeedMore(m_pos, e - b, false);
    }
    const QByteArrayView decl(b + 5, close - b - 5);
    const auto wrong = [&] { return FailStep(QStringLiteral("неправильне оголошення XML")); };
    if (!decl.endsWith('?')) {
        return wrong();
    }
    qsizetype p = 0;
    // end leaves out that '?'; p indexes decl, which starts just after "<?xml".
    const qsizetype end = decl.size() - 1;
    const auto blanks = [&] {
        const qsizetype from = p;
        while (p < end && (ClassOf(decl[p]) & Space)) {
            ++p;
        }
        return p > from;
    };
    // One pseudo-attribute: its name, then its quoted value.
    const auto pair = [&](QByteArrayView name, QByteArrayView& value) {
        // A name longer than what remains compares unequal by size.
        if (decl.sliced(p).first(std::min(end - p, name.size())) != name) {
            return false;
        }
        p += name.size();
        blanks();
        if (p >= end || decl[p] != '=') {
            return false;
        }
        ++p;
        blanks();
        if (p >= end || (decl[p] != '"' && decl[p] != '\'')) {
            return false;
        }
        const qsizetype close = decl.indexOf(decl[p], p + 1);
        if (close < 0 || close >= end) {
            return false;
        }
        value = decl.sliced(p + 1, close - p - 1);
        p = close + 1;
        return true;
    };
    QByteArrayView value;
    // version is required, after a blank, and only "1.0" is accepted.
    if (!blanks() || !pair("version", value)) {
        return wrong();
    }
    if (value != "1.0") {
        return FailStep(QStringLiteral("непідтримувана версія XML"));
    }
    bool spaced = blanks();
    // encoding is optional and needs a blank before it; it must start with a letter and go on in
    // ASCII name characters without ':'. The name is not acted on here, as Begin already chose the
    // decoder.
    if (spaced && p < end && decl[p] == 'e') {
        if (!pair("encoding", value) || value.isEmpty() ||
            !((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'))) {
            return wrong();
        }
        for (char c : value) {
            if (!(ClassOf(c) & NameChar) || c == ':' || static_cast<unsigned char>(c) >= 0x80) {
                return wrong();
            }
        }
        spaced = blanks();
    }
    // standalone, when present, is yes or no.
    if (spaced && p < end && decl[p] == 's') {
        if (!pair("standalone", value) || (value != "yes" && value != "no")) {
            return wrong();
        }
        blanks();
    }
    // Only trailing blanks may follow: <?xml version="1.0" standalone="yes"?> reads blanks,
    // version, blanks, then standalone, and ends with p at end.
    if (p != end) {
        return wrong();
    }
    m_pos += close + 1 - b;
    return TStep::Done;
}

// --- What a reader asks ---

QByteArrayView TXmlScanner::Attribute(QByteArrayView localName, int ns)
{
    // Finds the attribute by namespace id and local name, comparing the last localName.size()
    // bytes of its written name. A present but empty value comes back as a non-null empty view,
    // which tells it from the null view of a missing attribute.
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const TAttribute& a = m_attributes[i];
        if (a.Ns != ns || a.NameSize - (a.Prefix > 0 ? a.Prefix + 1 : 0) != localName.size() ||
            !SameBytes(View(a.Name + a.NameSize - localName.size(), localName.size()), localName)) {
            continue;
        }
        // A plain value needs no decoding and is returned as it stands in the tag.
        if (a.Plain) {
            return a.ValueSize == 0 ? QByteArrayView("") : View(a.Value, a.ValueSize);
        }
        // Each attribute decodes into its own slot by index, so values asked for one after another
        // stay valid together.
        while (m_decoded.size() <= i) {
            m_decoded.emplace_back();
        }
        std::string& out = m_decoded[i];
        out.clear();
        Decode(out, m_buffer.get() + a.Value, m_buffer.get() + a.Value + a.ValueSize, true, true);
        return out.empty() ? QByteArrayView("") : QByteArrayView(out.data(), qsizetype(out.size()));
    }
    return {};
}

bool TXmlScanner::HasAttribute(QByteArrayView localName, int ns) const
{
    // The same match as Attribute, without decoding the value.
    for (const TAttribute& a : m_attributes) {
        if (a.Ns == ns && a.NameSize - (a.Prefix > 0 ? a.Prefix + 1 : 0) == localName.size() &&
            SameBytes(View(a.Name + a.NameSize - localName.size(), localName.size()), localName)) {
            return true;
        }
    }
    return false;
}

qsizetype TXmlScanner::AppendText(std::string& out) const
{
    // Appends the current text event's bytes, decoded unless plain, and returns the UTF-16 length
    // of only what it added. It reads the buffer at m_textAt, so it must be called before the next
    // Next.
    const char* const b = m_buffer.get() + m_textAt;
    const size_t from = out.size();
    if (m_textPlain) {
        out.append(b, size_t(m_textSize));
    } else {
        Decode(out, b, b + m_textSize, !m_textRaw, false);
    }
    // Counted on the appended bytes alone: appending "é" to "ab" returns 1.
    return Utf16Units(out.data() + from, out.data() + out.size());
}

bool TXmlScanner::SkipElement()
{
    // Called right after a StartElement, whose OpenElement raised m_depth; the element ends at the
    // EndElement that brings the depth back below it, which for an empty element is the very next
    // event.
    const int outside = m_depth - 1;
    for (;;) {
        switch (Next()) {
        case TEvent::EndElement:
            if (m_depth == outside) {
                return true;
            }
            break;
        case TEvent::Failed:
            return false;
        case TEvent::EndOfDocument:
            // Fail always returns Failed, so this returns false, with the message kept unless an
            // earlier one was set.
            return Fail(QStringLiteral("частина обривається, не закривши елементів")) != TEvent::Failed;
        default:
            break;
        }
    }
}

} // namespace dudavavo
