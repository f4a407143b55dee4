#include "app/UnifiedDiff.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace app {

namespace {

// The lines of a text, each with its LF.
std::vector<std::string_view> SplitLines(const std::string& text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        lines.emplace_back(text.data() + start, end - start);
        start = end;
    }
    return lines;
}

// Marks the lines of A that go and the lines of B that come, along a shortest edit
// script (Myers' linear-space divide and conquer over the middle snake).
class TLineDiff {
public:
    TLineDiff(const std::vector<int>& a, const std::vector<int>& b, std::vector<bool>& deleted,
              std::vector<bool>& inserted)
        : A(a), B(b), Deleted(deleted), Inserted(inserted) {
        const size_t n = a.size() + b.size() + 2;
        Forward.resize(2 * n + 1);
        Backward.resize(2 * n + 1);
        Offset = static_cast<int>(n);
        Compare(0, static_cast<int>(a.size()), 0, static_cast<int>(b.size()));
    }

private:
    void Compare(int a0, int a1, int b0, int b1) {
        while (a0 < a1 && b0 < b1 && A[a0] == B[b0]) ++a0, ++b0;
        while (a0 < a1 && b0 < b1 && A[a1 - 1] == B[b1 - 1]) --a1, --b1;
        if (a0 == a1) {
            for (int j = b0; j < b1; ++j) Inserted[j] = true;
            return;
        }
        if (b0 == b1) {
            for (int i = a0; i < a1; ++i) Deleted[i] = true;
            return;
        }
        int x0, y0, x1, y1;
        MiddleSnake(a0, a1 - a0, b0, b1 - b0, x0, y0, x1, y1);
        Compare(a0, a0 + x0, b0, b0 + y0);
        Compare(a0 + x1, a1, b0 + y1, b1);
    }

    // The middle snake of A[a0, a0 + n) against B[b0, b0 + m), relative to (a0, b0).
    void MiddleSnake(int a0, int n, int b0, int m, int& x0, int& y0, int& x1, int& y1) {
        const int delta = n - m;
        const bool odd = (delta & 1) != 0;
        const int max = (n + m + 1) / 2;
        auto vf = [&](int k) -> int& { return Forward[static_cast<size_t>(k + Offset)]; };
        auto vb = [&](int k) -> int& { return Backward[static_cast<size_t>(k + Offset)]; };
        vf(1) = 0;
        vb(1) = 0;
        for (int d = 0; d <= max; ++d) {
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && vf(k - 1) < vf(k + 1))) ? vf(k + 1) : vf(k - 1) + 1;
                int y = x - k;
                const int xs = x, ys = y;
                while (x < n && y < m && A[a0 + x] == B[b0 + y]) ++x, ++y;
                vf(k) = x;
                if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && x + vb(delta - k) >= n) {
                    x0 = xs, y0 = ys, x1 = x, y1 = y;
                    return;
                }
            }
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && vb(k - 1) < vb(k + 1))) ? vb(k + 1) : vb(k - 1) + 1;
                int y = x - k;
                const int xs = x, ys = y;
                while (x < n && y < m && A[a0 + n - 1 - x] == B[b0 + m - 1 - y]) ++x, ++y;
                vb(k) = x;
                if (!odd && delta - k >= -d && delta - k <= d && x + vf(delta - k) >= n) {
                    x0 = n - x, y0 = m - y, x1 = n - xs, y1 = m - ys;
                    return;
                }
            }
        }
        x0 = y0 = 0, x1 = n, y1 = m;  // not reached: the paths meet by d = max
    }

    const std::vector<int>& A;
    const std::vector<int>& B;
    std::vector<bool>& Deleted;
    std::vector<bool>& Inserted;
    std::vector<int> Forward, Backward;
    int Offset = 0;
};

void AppendLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out.append(line);
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

std::string Range(int start, int count) {
    // A range of no lines names the line before it.
    std::string r = std::to_string(count == 0 ? start : start + 1);
    if (count != 1) r.append(",").append(std::to_string(count));
    return r;
}

// The name of a diff header as git writes it: the prefix ("a/", "b/") before the path, an
// absolute path without its leading '/' (never "a//tmp/x"); a name with control
// characters, quotes, backslashes or bytes above 126 quoted in C's way ("a/caf\303\251.pas"),
// one with blanks ended by a tab, so that patch and git apply read the whole name.
std::string HeaderName(const char* prefix, const std::string& path) {
    std::string name = path;
    name.erase(0, name.find_first_not_of('/'));
    name = prefix + name;
    bool quote = false;
    for (unsigned char c : name) quote = quote || c < 0x20 || c == '"' || c == '\\' || c >= 0x7f;
    if (!quote) return name.find(' ') == std::string::npos ? name : name + "\t";
    std::string out = "\"";
    for (unsigned char c : name) {
        if (c >= 7 && c <= 13) {
            out += '\\';
            out += "abtnvfr"[c - 7];
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::string UnifiedDiff(const std::string& name, const std::string& before, const std::string& after, int context) {
    if (before == after) return {};
    const std::vector<std::string_view> a = SplitLines(before), b = SplitLines(after);
    // Lines as numbers; lines found on one side only are changes before any search, which
    // keeps the search small when most changed lines are unique.
    std::unordered_map<std::string_view, int> ids;
    std::vector<int> ia(a.size()), ib(b.size());
    std::vector<int> countA, countB;
    auto id = [&](std::string_view line) {
        auto [it, added] = ids.emplace(line, static_cast<int>(ids.size()));
        if (added) countA.push_back(0), countB.push_back(0);
        return it->second;
    };
    for (size_t i = 0; i < a.size(); ++i) ++countA[static_cast<size_t>(ia[i] = id(a[i]))];
    for (size_t j = 0; j < b.size(); ++j) ++countB[static_cast<size_t>(ib[j] = id(b[j]))];
    std::vector<bool> deleted(a.size()), inserted(b.size());
    std::vector<int> keptA, keptB, fromA, fromB;
    for (size_t i = 0; i < a.size(); ++i)
        if (countB[static_cast<size_t>(ia[i])] == 0)
            deleted[i] = true;
        else
            keptA.push_back(ia[i]), fromA.push_back(static_cast<int>(i));
    for (size_t j = 0; j < b.size(); ++j)
        if (countA[static_cast<size_t>(ib[j])] == 0)
            inserted[j] = true;
        else
            keptB.push_back(ib[j]), fromB.push_back(static_cast<int>(j));
    std::vector<bool> delKept(keptA.size()), insKept(keptB.size());
    TLineDiff(keptA, keptB, delKept, insKept);
    for (size_t i = 0; i < keptA.size(); ++i)
        if (delKept[i]) deleted[static_cast<size_t>(fromA[i])] = true;
    for (size_t j = 0; j < keptB.size(); ++j)
        if (insKept[j]) inserted[static_cast<size_t>(fromB[j])] = true;

    // The edit script: kept lines pair up in order; changes between them.
    struct TOp {
        char Kind;  // ' ', '-', '+'
        int A, B;   // the line of A (' ', '-') and of B (' ', '+'), or before which it stands
    };
    std::vector<TOp> ops;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && !deleted[i] && !inserted[j]) {
            ops.push_back({' ', static_cast<int>(i++), static_cast<int>(j++)});
            continue;
        }
        while (i < a.size() && deleted[i]) ops.push_back({'-', static_cast<int>(i++), static_cast<int>(j)});
        while (j < b.size() && inserted[j]) ops.push_back({'+', static_cast<int>(i), static_cast<int>(j++)});
    }

    std::string out = "--- " + HeaderName("a/", name) + "\n+++ " + HeaderName("b/", name) + "\n";
    size_t k = 0;
    while (k < ops.size()) {
        if (ops[k].Kind == ' ') {
            ++k;
            continue;
        }
        // A hunk: from `context` lines before this change to `context` lines after the
        // last change that lies within 2 * context kept lines of the one before.
        size_t first = k >= static_cast<size_t>(context) ? k - static_cast<size_t>(context) : 0;
        while (first < k && ops[first].Kind != ' ') ++first;
        size_t last = k;
        for (size_t scan = k; scan < ops.size(); ++scan) {
            if (ops[scan].Kind != ' ') {
                last = scan;
                continue;
            }
            if (scan - last > static_cast<size_t>(2 * context)) break;
        }
        size_t end = std::min(ops.size(), last + 1 + static_cast<size_t>(context));
        int countA = 0, countB = 0;
        for (size_t h = first; h < end; ++h) {
            if (ops[h].Kind != '+') ++countA;
            if (ops[h].Kind != '-') ++countB;
        }
        out += "@@ -" + Range(ops[first].A, countA) + " +" + Range(ops[first].B, countB) + " @@\n";
        for (size_t h = first; h < end; ++h)
            AppendLine(out, ops[h].Kind,
                       ops[h].Kind == '+' ? b[static_cast<size_t>(ops[h].B)] : a[static_cast<size_t>(ops[h].A)]);
        k = end;
    }
    return out;
}

}  // namespace app
