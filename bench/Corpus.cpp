// The benchmark corpora's generator, shared by make_corpus and the micro-benchmarks.
#include "bench/Corpus.h"

#include <cstdio>
#include <iterator>

namespace bench {

namespace {

// SplitMix64: small, fast, and its sequence is fixed by its definition alone.
class Random {
public:
    // Any seed will do, 0 included, because Next adds its constant before it mixes.
    explicit Random(uint64_t seed) : state_(seed) {}

    // Steps the state by a fixed odd constant and returns a scrambled copy of it. The arithmetic
    // is unsigned 64-bit, so overflow wraps the same way everywhere. Each call uses up one place
    // in the sequence, so adding, dropping or reordering a draw anywhere changes the rest of the
    // corpus.
    uint64_t Next()
    {
        state_ += 0x9e3779b97f4a7c15ULL;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // A number from 0 to bound - 1.
    size_t Below(size_t bound) { return static_cast<size_t>(Next() % bound); }

    // A number from low to high, both included.
    size_t Between(size_t low, size_t high) { return low + Below(high - low + 1); }

    // True about percent times in a hundred.
    bool Percent(size_t percent) { return Below(100) < percent; }

    // Gives each array entry the same chance, so a value listed twice comes up twice as often. The
    // result refers into the array itself.
    template <typename T, size_t N>
    const T& Pick(const T (&choices)[N])
    {
        return choices[Below(N)];
    }

private:
    uint64_t state_;
};

// The longest word here has ten characters ("conference"), and ProseWriter::MaxWordGrowth counts
// on that. The number and order of the entries decide what a draw selects, so any edit changes the
// generated text.
constexpr std::string_view Words[] = {
    "the",        "caller",  "board",   "message", "file",     "system",   "sysop",   "door",   "night",    "modem",
    "line",       "screen",  "colour",  "page",    "text",     "news",     "week",    "upload", "download", "area",
    "conference", "reply",   "mail",    "echo",    "node",     "time",     "welcome", "please", "read",     "before",
    "after",      "every",   "new",     "old",     "and",      "or",       "but",     "with",   "from",     "into",
    "of",         "to",      "in",      "on",      "at",       "for",      "is",      "was",    "will",     "can",
    "should",     "have",    "has",     "been",    "not",      "all",      "some",    "many",   "few",      "our",
    "your",       "their",   "this",    "that",    "these",    "those",    "here",    "there",  "when",     "where",
    "while",      "until",   "member",  "account", "access",   "level",    "ratio",   "credit", "game",     "score",
    "program",    "version", "archive", "library", "section",  "bulletin", "rules",   "guest",  "don't",    "it's",
    "we're",      "you'll",  "sign-up", "e-mail",  "off-line", "on-line",
};

// Words spelled with code page 437 accents (0x80 and up).
constexpr std::string_view AccentedWords[] = {
    "caf\x82",
    "na\x8bve",
    "\x81"
    "ber",
    "fa\x87"
    "ade",
    "se\xa4or",
    "d\x82j\x85",
    "Z\x81rich",
    "K\x94ln",
    "ma\xa4"
    "ana",
    "r\x93le",
    "cr\x8ame",
    "fianc\x82",
    "\x82"
    "lite",
    "Malm\x94",
    "Espa\xa4"
    "a",
};

// Repeats act as weights: four of the six entries are a full stop.
constexpr std::string_view SentenceEnds[] = {".", ".", ".", ".", "!", "?"};
// A comma has three chances in six. The " -" is the longest entry and is the one MaxWordGrowth
// allows for.
constexpr std::string_view Pauses[] = {",", ",", ",", ";", ":", " -"};
// Each entry is an opening character followed by its closing one, and AppendWord takes them by
// position.
constexpr std::string_view Brackets[] = {"()", "()", "[]", "<>", "{}"};

// Box drawing and shading characters of code page 437 for the decorative lines of a bulletin.
constexpr char BoxRuleCharacters[] = {'\xcd', '\xc4', '\xb0', '\xb1', '\xb2', '\xdb', '='};

// English-like lines of a chosen length range, sentences running on from line to line.
class ProseWriter {
public:
    // The longest must be at least the shortest plus MaxWordGrowth, or the unsigned range that
    // WriteLine draws its target from wraps round.
    ProseWriter(size_t shortest, size_t longest) : shortest_(shortest), longest_(longest) {}

    // Replaces the line with a blank one, a box rule or a run of words, without a line end. The
    // sentence and bracket state lives in the members, so a bracket opened on one line may close
    // on a later one, even past a blank line or a rule.
    void WriteLine(Random& random, std::string& line)
    {
        line.clear();
        if (random.Percent(4))
            return; // a paragraph break
        // A box rule takes its own width, 22 to 81 characters with its corners, and ignores the
        // range given to the constructor.
        if (random.Percent(3)) {
            WriteBoxRule(random, line);
            return;
        }
        // A word brings at most MaxWordGrowth characters, so no line passes the longest.
        const size_t target = random.Between(shortest_, longest_ - MaxWordGrowth);
        // The loop stops at the first word that reaches the target. With a longest of 100 the
        // target is at most 85, so the last word starts from at most 84 characters and ends by 99.
        while (line.size() < target) {
            if (!line.empty())
                line += ' ';
            AppendWord(random, line);
        }
    }

private:
    // A blank, an opening bracket, the longest word, a closing bracket and " -".
    static constexpr size_t MaxWordGrowth = 15;

    void WriteBoxRule(Random& random, std::string& line)
    {
        const char rule = BoxRuleCharacters[random.Below(std::size(BoxRuleCharacters))];
        const size_t width = random.Between(20, 79);
        line += '\xc9';
        line.append(width, rule);
        line += '\xbb';
    }

    // Adds one word with whatever clings to it, in reading order: opening bracket, word, closing
    // bracket, punctuation. The blank before it is WriteLine's.
    void AppendWord(Random& random, std::string& line)
    {
        // Brackets never nest: while one is open the first test fails and no random number is
        // drawn.
        const bool opensBracket = closingBracket_ == 0 && random.Percent(3);
        if (opensBracket) {
            const std::string_view pair = random.Pick(Brackets);
            line += pair[0];
            closingBracket_ = pair[1];
            // Counts the words still to come after this one. A draw of 1 gives a bracket of two
            // words, a draw of 5 one of six.
            wordsInBracket_ = random.Between(1, 5);
        }

        // Taken after any bracket, so the case changes below touch this word alone.
        const size_t start = line.size();
        // One word in twenty is a number: half of these are years from 1980 to 1999, the rest run
        // from 0 to 999.
        if (random.Percent(5))
            line += std::to_string(random.Percent(50) ? random.Between(1980, 1999) : random.Below(1000));
        else if (random.Percent(2))
            line += random.Pick(AccentedWords);
        else
            line += random.Pick(Words);
        // Only an ASCII small letter is raised. A sentence that opens with a digit or an accented
        // byte stays as it is, and the flag is cleared all the same, so the second word gets no
        // capital in its place.
        if (sentenceStarts_ && line[start] >= 'a' && line[start] <= 'z')
            line[start] = static_cast<char>(line[start] - 'a' + 'A');
        // Now and then a whole word is shouted. Accented bytes keep their value, and plain
        // arithmetic keeps the result free of the locale.
        if (random.Percent(2))
            for (size_t i = start; i < line.size(); ++i)
                if (line[i] >= 'a' && line[i] <= 'z')
                    line[i] = static_cast<char>(line[i] - 'a' + 'A');
        sentenceStarts_ = false;

        // The word that opened the bracket is not counted, so a bracket never closes on its first
        // word. The count goes down only while a bracket is open, which keeps it from wrapping
        // below 0.
        if (closingBracket_ != 0 && !opensBracket && --wordsInBracket_ == 0) {
            line += closingBracket_;
            closingBracket_ = 0;
        }
        // The second chance is drawn only when the first fails, so pauses follow about 7 words in
        // 100 (8 percent of the other 91).
        if (random.Percent(9)) {
            line += random.Pick(SentenceEnds);
            sentenceStarts_ = true;
        } else if (random.Percent(8)) {
            line += random.Pick(Pauses);
        }
    }

    size_t shortest_;
    size_t longest_;
    // Starts true so that the corpus opens like a sentence.
    bool sentenceStarts_ = true;
    // The character that will close the open bracket, or 0 when none is open.
    char closingBracket_ = 0;
    size_t wordsInBracket_ = 0;
};

constexpr std::string_view Types[] = {"int", "char", "long", "unsigned", "size_t", "uint8_t", "bool"};
// Every part must start with a small ASCII letter, because AppendName raises the first letter of a
// second part by arithmetic.
constexpr std::string_view NameParts[] = {
    "count",  "line", "buffer", "colour", "index", "next",   "value", "length", "file",
    "screen", "key",  "frame",  "limit",  "row",   "column", "byte",  "table",  "state",
};
constexpr std::string_view Operators[] = {"+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^"};
constexpr std::string_view Comparisons[] = {"<", ">", "<=", ">=", "==", "!="};

// C-like source: functions of statements and nested blocks, four spaces a level.
class CodeWriter {
public:
    // Level 1 is the function's body, so blocks nest at most four deep inside it and the indent
    // stops at 20 spaces.
    static constexpr size_t DeepestLevel = 5;

    // Writes one line and moves the nesting state on by one step. Outside a function WriteTopLevel
    // takes over; inside, the line closes a block, returns from the function or is a new
    // statement.
    void WriteLine(Random& random, std::string& line)
    {
        line.clear();
        if (depth_ == 0) {
            WriteTopLevel(random, line);
            return;
        }
        // The level drops before the indent, so the brace lines up with the statement that opened
        // the block: opened at level 1 behind 4 spaces, closed behind 4. Level 1 itself is left to
        // the return branch below.
        if (depth_ > 1 && random.Percent(25)) {
            --depth_;
            Indent(line);
            line += '}';
            return;
        }
        // A function returns only from its outermost level and after at least seven statements, so
        // no block is left open. The indent is written before the level goes to 0, and the pending
        // flag makes the next line the function's closing brace.
        if (depth_ == 1 && statementsInFunction_ > 6 && random.Percent(20)) {
            Indent(line);
            line += "return ";
            AppendExpression(random, line);
            line += ';';
            depth_ = 0;
            pendingFunctionEnd_ = true;
            return;
        }
        ++statementsInFunction_;
        Indent(line);
        // The deepest level opens no block, so every brace that opens also closes.
        const size_t statement = depth_ < DeepestLevel ? random.Below(10) : random.Between(3, 9);
        // Cases 0 to 2 open a block, so the next line is one level deeper. The numbers 6 to 9 all
        // fall to the default, which makes assignments the commonest statement.
        switch (statement) {
        case 0:
            line += "if (";
            AppendCondition(random, line);
            line += ") {";
            OpenBlock();
            break;
        case 1:
            line += "for (";
            AppendName(random, line);
            line += " = 0; ";
            AppendCondition(random, line);
            line += "; ++";
            AppendName(random, line);
            line += ") {";
            OpenBlock();
            break;
        case 2:
            line += "while (";
            AppendCondition(random, line);
            line += ") {";
            OpenBlock();
            break;
        case 3:
            line += "// ";
            AppendComment(random, line);
            break;
        case 4:
            line += random.Pick(Types);
            line += ' ';
            AppendName(random, line);
            line += " = ";
            AppendExpression(random, line);
            line += ';';
            break;
        case 5:
            AppendName(random, line);
            line += '(';
            AppendName(random, line);
            line += ", ";
            AppendNumber(random, line);
            line += ");";
            break;
        default:
            AppendName(random, line);
            if (random.Percent(30)) {
                line += '[';
                AppendName(random, line);
                line += ']';
            }
            line += random.Percent(50) ? " = " : " += ";
            AppendExpression(random, line);
            line += ';';
            break;
        }
    }

private:
    // Writes the next line between two function bodies, one per call: closing brace, blank line,
    // comment, signature, opening brace. The flags record how far this has got, and their tests
    // must stay in that order. The first function starts at its comment, as nothing is pending
    // yet.
    void WriteTopLevel(Random& random, std::string& line)
    {
        if (pendingFunctionEnd_) {
            line += '}';
            pendingFunctionEnd_ = false;
            blankBeforeNext_ = true;
            return;
        }
        if (blankBeforeNext_) {
            blankBeforeNext_ = false;
            return;
        }
        if (!commentWritten_) {
            line += "/* ";
            AppendComment(random, line);
            line += " */";
            commentWritten_ = true;
            return;
        }
        if (!signatureWritten_) {
            // Each part is drawn in a statement of its own, which fixes the order of the draws. In
            // one long expression C++ could leave that order to the compiler.
            line += random.Percent(50) ? "static " : "";
            line += random.Pick(Types);
            line += ' ';
            AppendName(random, line);
            line += '(';
            line += random.Pick(Types);
            line += " *";
            AppendName(random, line);
            line += ", ";
            line += random.Pick(Types);
            line += ' ';
            AppendName(random, line);
            line += ')';
            signatureWritten_ = true;
            return;
        }
        line += '{';
        // From here WriteLine writes the body. The two flags are reset now so that the next
        // function gets its own comment and signature.
        depth_ = 1;
        statementsInFunction_ = 0;
        commentWritten_ = false;
        signatureWritten_ = false;
    }

    void OpenBlock() { ++depth_; }

    void Indent(std::string& line) const { line.append(depth_ * 4, ' '); }

    // Six names in ten are a single part; the others join two, as in "line_count" or "lineCount".
    // Both parts may be the same word.
    static void AppendName(Random& random, std::string& line)
    {
        line += random.Pick(NameParts);
        if (random.Percent(40)) {
            const std::string_view second = random.Pick(NameParts);
            if (random.Percent(50)) {
                line += '_';
                line += second;
            } else {
                line += static_cast<char>(second[0] - 'a' + 'A');
                line += second.substr(1);
            }
        }
    }

    static void AppendNumber(Random& random, std::string& line)
    {
        // One number in five is a two-digit hexadecimal byte, 0x00 to 0xFF, which takes five bytes
        // of the buffer with its terminator. The rest are decimal, mostly below 100.
        if (random.Percent(20)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(random.Below(256)));
            line += hex;
        } else {
            line += std::to_string(random.Below(random.Percent(70) ? 100 : 100000));
        }
    }

    static void AppendOperand(Random& random, std::string& line)
    {
        if (random.Percent(40))
            AppendNumber(random, line);
        else
            AppendName(random, line);
    }

    // Joins one to four terms with random operators. A term is a bracketed sum of two operands 15
    // times in 100, so brackets never nest.
    static void AppendExpression(Random& random, std::string& line)
    {
        const size_t operands = random.Between(1, 4);
        for (size_t i = 0; i < operands; ++i) {
            if (i > 0) {
                line += ' ';
                line += random.Pick(Operators);
                line += ' ';
            }
            if (random.Percent(15)) {
                line += '(';
                AppendOperand(random, line);
                line += " + ";
                AppendOperand(random, line);
                line += ')';
            } else {
                AppendOperand(random, line);
            }
        }
    }

    static void AppendCondition(Random& random, std::string& line)
    {
        AppendName(random, line);
        line += ' ';
        line += random.Pick(Comparisons);
        line += ' ';
        AppendOperand(random, line);
        if (random.Percent(25)) {
            line += random.Percent(50) ? " && " : " || ";
            AppendName(random, line);
            line += " != 0";
        }
    }

    static void AppendComment(Random& random, std::string& line)
    {
        const size_t words = random.Between(3, 9);
        for (size_t i = 0; i < words; ++i) {
            if (i > 0)
                line += ' ';
            line += random.Pick(Words);
        }
        line += '.';
    }

    // Levels of open braces: 0 between functions, 1 in a function's body, up to DeepestLevel in
    // nested blocks.
    size_t depth_ = 0;
    size_t statementsInFunction_ = 0;
    bool commentWritten_ = false;
    bool signatureWritten_ = false;
    bool pendingFunctionEnd_ = false;
    bool blankBeforeNext_ = false;
};

// The characters of each colour class, in the order of the colour table's classes. Spaces and
// carriage returns are left out: they take no colour, so they could never change it.
constexpr std::string_view ClassCharacters[] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "abcdefghijklmnopqrstuvwxyz",
    "0123456789",
    ".,",
    "()<>[]{}",
    "", // bytes 0x80 to 0xFF, drawn by number
    "!\"#$%&'*+-/:;=?@\\^_`|~",
};
constexpr size_t ClassCount = std::size(ClassCharacters);
// Must stay the index of the empty entry above. WriteLine tests for it before drawing from the
// characters, since a draw from an empty set would divide by zero.
constexpr size_t HighByteClass = 5;

// Lines whose every character is of another class than the one before, across line ends too.
class WorstWriter {
public:
    void WriteLine(Random& random, std::string& line)
    {
        line.clear();
        const size_t length = random.Between(60, 80);
        for (size_t i = 0; i < length; ++i) {
            // Steps 1 to 6 places round the seven classes, so it can never land on the class it
            // left. From class 5 the sums 6 to 11 come out as 6, 0, 1, 2, 3 and 4.
            previousClass_ = (previousClass_ + 1 + random.Below(ClassCount - 1)) % ClassCount;
            if (previousClass_ == HighByteClass) {
                line += static_cast<char>(0x80 + random.Below(0x80));
            } else {
                const std::string_view characters = ClassCharacters[previousClass_];
                line += characters[random.Below(characters.size())];
            }
        }
    }

private:
    // Kept from line to line, which carries the rule across line ends. Starting at 0 means the
    // corpus never begins with a capital letter.
    size_t previousClass_ = 0;
};

// Prose and code in turn, a stretch of each at a time, as a bulletin quotes its listings.
class MixedWriter {
public:
    void WriteLine(Random& random, std::string& line)
    {
        // A new stretch switches kind and draws its length in lines, blank ones included. Each
        // writer keeps its state while the other has its turn, so code picks up inside the
        // function where it stopped.
        if (linesLeft_ == 0) {
            inCode_ = !inCode_;
            linesLeft_ = inCode_ ? random.Between(5, 25) : random.Between(8, 30);
        }
        --linesLeft_;
        if (inCode_)
            code_.WriteLine(random, line);
        else
            prose_.WriteLine(random, line);
    }

private:
    ProseWriter prose_{40, 100};
    CodeWriter code_;
    bool inCode_ = true; // the corpus starts with prose
    size_t linesLeft_ = 0;
};

// Turns a writer's lines into exactly the asked number of bytes, adding the line ends itself. For
// 0 bytes the sink is never called.
template <typename Writer>
void WriteCorpus(Writer& writer, std::string_view lineEnd, uint64_t seed, uint64_t bytes, const CorpusSink& sink)
{
    Random random(seed);
    std::string line;
    uint64_t left = bytes;
    while (left > 0) {
        writer.WriteLine(random, line);
        line += lineEnd;
        // With 10 bytes left and CR LF ends, the line keeps 8 characters and its line end. With 2
        // or fewer left it becomes full stops alone, so a CR is never parted from its LF.
        if (line.size() > left) {
            // The last line is cut to fit and still ends its line where there is room.
            if (left > lineEnd.size())
                line.replace(left - lineEnd.size(), std::string::npos, lineEnd);
            else
                line.assign(left, '.');
        }
        // The piece views a buffer that the next turn overwrites, so a sink must use or copy it
        // before it returns.
        sink(line);
        // The line has been cut to at most what is left, so this cannot wrap below 0, and no line
        // is empty once its end is added, so the loop finishes.
        left -= line.size();
    }
}

// Indexed by the enum's value, so the order must match CorpusKind. The assertion below checks the
// count, not the order.
constexpr std::string_view KindNames[] = {"prose", "code", "worst", "long", "mixed"};
static_assert(std::size(KindNames) == std::size(CorpusKinds));

} // namespace

std::string_view CorpusKindName(CorpusKind kind)
{
    return KindNames[static_cast<size_t>(kind)];
}

// Matches the whole name, case included: "prose" is found, "Prose" gives nothing.
std::optional<CorpusKind> CorpusKindNamed(std::string_view name)
{
    for (const CorpusKind kind : CorpusKinds)
        if (CorpusKindName(kind) == name)
            return kind;
    return std::nullopt;
}

// Each kind has its own seed, so no two corpora share a stretch of random choices.
void GenerateCorpus(CorpusKind kind, uint64_t bytes, const CorpusSink& sink)
{
    // Each call builds a fresh writer and seeds its generator anew, so the same kind and size
    // always give the same bytes. The size only decides where the text is cut, so a shorter corpus
    // matches a longer one up to its last line.
    switch (kind) {
    case CorpusKind::Prose: {
        ProseWriter writer(40, 100);
        WriteCorpus(writer, "\r\n", 1, bytes, sink);
        break;
    }
    case CorpusKind::Code: {
        CodeWriter writer;
        WriteCorpus(writer, "\n", 2, bytes, sink);
        break;
    }
    case CorpusKind::Worst: {
        WorstWriter writer;
        WriteCorpus(writer, "\n", 3, bytes, sink);
        break;
    }
    case CorpusKind::Long: {
        ProseWriter writer(100, 300);
        WriteCorpus(writer, "\n", 4, bytes, sink);
        break;
    }
    case CorpusKind::Mixed: {
        MixedWriter writer;
        WriteCorpus(writer, "\r\n", 5, bytes, sink);
        break;
    }
    }
}

std::string MakeCorpus(CorpusKind kind, size_t bytes)
{
    std::string corpus;
    // The generator hands over exactly this many bytes, so the string need not grow while it is
    // filled.
    corpus.reserve(bytes);
    GenerateCorpus(kind, bytes, [&corpus](std::string_view piece) { corpus += piece; });
    return corpus;
}

} // namespace bench
