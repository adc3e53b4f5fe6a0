/*
 * A minimal PDF reader for tests. It scans the raw bytes for stream bodies and inflates those
 * whose dictionary names FlateDecode. Pages are counted by their page-object type entries. Then
 * every stream containing BT and a Tf operator is treated as page content: each string or array
 * operand followed by Tj or TJ is split into texts by shown_texts and converted from ANSI to
 * UTF-8.
 */
#include "support/pdf_reader.hpp"

#include <zlib.h>

#include <string>
#include <string_view>

#include "regional/ansi.hpp"

namespace dero::test {

namespace {

// Inflates in 16 KiB steps until inflate stops returning Z_OK. That happens at stream end, or on a
// data error, in which case the output inflated so far is returned. A failed init returns an empty
// string.
std::string inflate_all(std::string_view in) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    std::string out;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return out;
}

int hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The strings of one text-showing operand (a string, or a TJ array of
// strings and position adjustments). An adjustment wider than a blank
// separates two texts that were drawn one after the other on a line.
std::vector<std::string> shown_texts(std::string_view operand) {
    // Starts with one empty text so back() is always valid. A trailing empty text is removed at
    // the end.
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < operand.size(); ++i) {
        const char c = operand[i];
        if (c == '<') {
            // Hex digits are paired into bytes, and anything that is not a hex digit, such as
            // blanks, is skipped. An odd last digit is dropped.
            int high = -1;
            for (++i; i < operand.size() && operand[i] != '>'; ++i) {
                const int v = hex(operand[i]);
                if (v < 0)
                    continue;
                if (high < 0) {
                    high = v;
                } else {
                    texts.back() += static_cast<char>(high * 16 + v);
                    high = -1;
                }
            }
        } else if (c == '(') {
            for (++i; i < operand.size() && operand[i] != ')'; ++i) {
                if (operand[i] != '\\' || i + 1 >= operand.size()) {
                    texts.back() += operand[i];
                    continue;
                }
                // An escape of up to three octal digits gives one byte: \101 is 65. Other escapes
                // map n, r and t to control characters and keep any other character as written,
                // such as \( or \\.
                const char e = operand[++i];
                if (e >= '0' && e <= '7') {
                    int v = 0;
                    for (int n = 0;
                         n < 3 && i < operand.size() && operand[i] >= '0' && operand[i] <= '7';
                         ++n, ++i)
                        v = v * 8 + (operand[i] - '0');
                    // Steps back onto the last digit, because the outer loop advances i again.
                    --i;
                    texts.back() += static_cast<char>(v);
                } else {
                    texts.back() += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                }
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i + 1;
            while (end < operand.size() &&
                   (operand[end] == '.' || (operand[end] >= '0' && operand[end] <= '9')))
                ++end;
            const double adjustment = std::stod(std::string(operand.substr(i, end - i)));
            // In [(Ab) -200 (Cd)] the gap of 200 starts a new text, giving "Ab" and "Cd". A
            // kerning value of -50 keeps them as one text.
            if ((adjustment > 150 || adjustment < -150) && !texts.back().empty())
                texts.emplace_back();
            i = end - 1;
        }
    }
    if (texts.back().empty())
        texts.pop_back();
    return texts;
}

}  // namespace

PdfContents read_pdf(const std::vector<std::uint8_t>& pdf) {
    const std::string text(pdf.begin(), pdf.end());
    PdfContents contents;
    std::size_t at = 0;
    while ((at = text.find("stream", at)) != std::string::npos) {
        // A match that is the tail of "endstream" is not the start of a stream.
        if (at >= 3 && text.compare(at - 3, 3, "end") == 0) {
            at += 6;
            continue;
        }
        std::size_t begin = at + 6;
        // The stream data begins after the end-of-line that follows the keyword, either CRLF or
        // LF.
        if (text.compare(begin, 2, "\r\n") == 0)
            begin += 2;
        else if (text[begin] == '\n')
            ++begin;
        const std::size_t end = text.find("endstream", begin);
        if (end == std::string::npos)
            break;
        // The stream's dictionary is taken to be the nearest "<<" before the keyword.
        const std::size_t dictionary = text.rfind("<<", at);
        const bool compressed =
            dictionary != std::string::npos &&
            text.substr(dictionary, at - dictionary).find("/FlateDecode") != std::string::npos;
        const std::string_view raw(text.data() + begin, end - begin);
        contents.streams.push_back(compressed ? inflate_all(raw) : std::string(raw));
        at = end + 9;
    }
    for (std::size_t p = 0; (p = text.find("/Type /Page", p)) != std::string::npos; p += 11) {
        // "/Type /Pages" marks the page tree, not a page, so it is not counted.
        if (text.compare(p + 11, 1, "s") != 0)
            ++contents.pages;
    }
    for (const auto& s : contents.streams) {
        if (s.find("BT") == std::string::npos || s.find(" Tf") == std::string::npos)
            continue;  // not a page's content
        // Each string or array operand followed by Tj or TJ.
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char open = s[i];
            if (open != '[' && open != '<' && open != '(')
                continue;
            // A "<<" opens a dictionary, not a hex string, so both characters are skipped.
            if (open == '<' && i + 1 < s.size() && s[i + 1] == '<') {
                ++i;  // a dictionary
                continue;
            }
            const char close = open == '[' ? ']' : open == '<' ? '>' : ')';
            std::size_t end = i + 1;
            while (end < s.size() && s[end] != close) {
                // A backslash skips the next character, so an escaped closing bracket does not end
                // the operand.
                if (s[end] == '\\')
                    ++end;
                ++end;
            }
            std::size_t op = end + 1;
            while (op < s.size() && (s[op] == ' ' || s[op] == '\n' || s[op] == '\r'))
                ++op;
            if (s.compare(op, 2, "TJ") == 0 || s.compare(op, 2, "Tj") == 0) {
                for (const auto& t : shown_texts(std::string_view(s).substr(i, end + 1 - i)))
                    contents.texts.push_back(regional::ansi_to_utf8(t));
                // Scanning resumes after the operator.
                i = op + 1;
            } else if (open == '[') {
                // An array that is not shown is skipped whole, so the strings inside it are not
                // matched on their own.
                i = end;
            }
        }
    }
    return contents;
}

}  // namespace dero::test
