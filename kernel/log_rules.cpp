/*
 * Turns log-rule text from the environment and from a sectioned rule file into an ordered list of
 * rules, and applies that list to Qt logging categories. splitRuleFile picks the [common] and
 * application sections out of a file, and parseRuleText splits text into items that LogRule::parse
 * reads as "pattern=level". assembleLogRules places built-in, environment, common and application
 * rules in that order and prunes redundant ones. applyLogRules then lets the last matching rule
 * set a category's levels. Levels are the QtMsgType numbers, as logLevelName shows.
 */
#include "log_rules.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextStream>

namespace Norvo {
namespace {

// The lookup is case-sensitive. "true" means everything on, and "false", "none" and "off" share
// the fatal level, which applyLogRules turns into all four levels off. On no match, level is left
// unchanged.
bool levelFromWord(const QString& word, int& level)
{
    static const struct {
        const char* word;
        int level;
    } words[] = {
        {"true", 0},     {"debug", 0},  {"info", 4},  {"warning", 1}, {"critical", 2},
        {"fatal", 3},    {"false", 3},  {"none", 3},  {"off", 3},
    };
    for (const auto& w : words) {
        if (word == QLatin1String(w.word)) {
            level = w.level;
            return true;
        }
    }
    return false;
}

// Whether every category matched by b is also matched by a. A wildcard covers any pattern,
// wildcard or not, that starts with its prefix; e.g. "norvo.*" covers "norvo.io" and "norvo.io.*".
// An exact pattern covers only the same exact pattern.
bool covers(const LogRule& a, const LogRule& b)
{
    if (a.wildcard)
        return b.pattern.compare(0, a.pattern.size(), a.pattern) == 0;
    return !b.wildcard && a.pattern == b.pattern;
}

} // namespace

bool LogRule::parse(const QString& item, QString& errors)
{
    const auto fail = [&] {
        errors += QStringLiteral("Logger ERROR: LogRule::parse() failed on \"") + item +
                  QLatin1Char('"');
        return false;
    };
    // Exactly one '=' is required, so "a=b=c" and "a" both fail. On failure the message is
    // appended to errors and the level and pattern are not touched.
    if (item.count(QLatin1Char('=')) != 1)
        return fail();
    const int eq = item.indexOf(QLatin1Char('='));
    QString part = item.left(eq).trimmed();
    const QString word = item.mid(eq + 1).trimmed();
    int parsedLevel = 0;
    if (part.isEmpty() || !levelFromWord(word, parsedLevel))
        return fail();
    // At most one '*', and only at the end: "norvo.*" becomes the prefix "norvo." with wildcard
    // set, while "*" alone becomes an empty prefix that matches every category.
    const int stars = part.count(QLatin1Char('*'));
    if (stars > 1 || (stars == 1 && !part.endsWith(QLatin1Char('*'))))
        return fail();
    wildcard = stars;
    if (wildcard)
        part.chop(1);
    pattern = part.toStdString();
    level = parsedLevel;
    return true;
}

namespace Detail {

// Placed first, so any later rule for the same categories overrides them.
std::vector<LogRule> builtInLogRules() { return {{"", 2, 1}, {"qt", 4, 1}}; }

RuleFileTexts splitRuleFile(const QString& fileText, const QString& applicationSection)
{
    RuleFileTexts texts;
    QString section;
    // A copy, because QTextStream needs a non-const QString to read from.
    QString text = fileText;
    QTextStream in(&text, QIODevice::ReadOnly);
    QString line;
    while (in.readLineInto(&line)) {
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names are trimmed and lowercased, but applicationSection is compared as
            // given, so it must be lower case to match. Lines before the first header belong to no
            // section and are dropped.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        // Each kept line gets a ';' so parseRuleText later splits the texts back into items.
        if (section == QLatin1String("common"))
            texts.common += line + QLatin1Char(';');
        else if (!section.isEmpty() && section == applicationSection)
            texts.application += line + QLatin1Char(';');
    }
    return texts;
}

void parseRuleText(const QString& text, std::vector<LogRule>& rules, QString& errors)
{
    QString body = text;
    // Everything from the first '#' of the whole text is dropped, unlike the per-line stripping in
    // splitRuleFile.
    const int hash = body.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        body = body.left(hash).trimmed();
    static const QRegularExpression separators(QStringLiteral("[;\n]"));
    // A bad item is reported through errors but does not stop the items after it.
    for (const QString& item : body.split(separators)) {
        if (item.trimmed().isEmpty())
            continue;
        LogRule rule;
        if (rule.parse(item, errors))
            rules.push_back(rule);
    }
}

void removeRedundantRules(std::vector<LogRule>& rules)
{
    // First pass: a rule covered by any later rule is dropped, since in applyLogRules the later
    // rule sets every category the earlier one matches.
    for (size_t i = 0; i < rules.size();) {
        bool covered = false;
        for (size_t j = i + 1; j < rules.size() && !covered; ++j)
            covered = covers(rules[j], rules[i]);
        if (covered)
            rules.erase(rules.begin() + static_cast<long>(i));
        else
            ++i;
    }
    // Second pass, walking from the back so that erasing index i leaves the earlier indices
    // unchanged. Each rule is compared only with its nearest earlier covering rule (the break) and
    // is dropped when both have the same level; e.g. "norvo.*=warning" followed by
    // "norvo.io=warning" keeps just the first.
    for (size_t i = rules.size(); i-- > 1;) {
        for (size_t k = i; k-- > 0;) {
            if (covers(rules[k], rules[i])) {
                if (rules[k].level == rules[i].level)
                    rules.erase(rules.begin() + static_cast<long>(i));
                break;
            }
        }
    }
}

std::vector<LogRule> assembleLogRules(const QString& environmentText, const RuleFileTexts& file,
                                      QString& errors)
{
    // Later rules win in applyLogRules, so the application section overrides the common section,
    // the environment and the built-ins.
    std::vector<LogRule> rules = builtInLogRules();
    parseRuleText(environmentText, rules, errors);
    parseRuleText(file.common, rules, errors);
    parseRuleText(file.application, rules, errors);
    removeRedundantRules(rules);
    return rules;
}

const char* logLevelName(int level)
{
    switch (level) {
    case 0: return "debug";
    case 4: return "info";
    case 1: return "warning";
    case 2: return "critical";
    case 3: return "fatal";
    default: return "<error>";
    }
}

QString activeRulesText(const std::vector<LogRule>& rules)
{
    QString text = QStringLiteral("Active Log Rules:\n");
    for (const LogRule& rule : rules) {
        text += QString::fromStdString(rule.pattern);
        if (rule.wildcard)
            text += QLatin1Char('*');
        text += QLatin1Char('=') + QLatin1String(logLevelName(rule.level)) + QLatin1Char('\n');
    }
    return text;
}

bool applyLogRules(QLoggingCategory* category, const std::vector<LogRule>& rules)
{
    // Every matching rule rewrites all four flags, so the last match in list order decides. For
    // example, level 4 (info) turns debug off and info, warning and critical on, while level 3
    // turns all four off. A category that no rule matches keeps its flags, and the result is
    // false.
    const std::string name = category->categoryName();
    bool matched = false;
    for (const LogRule& rule : rules) {
        const bool match = rule.wildcard ? name.compare(0, rule.pattern.size(), rule.pattern) == 0
                                         : name == rule.pattern;
        if (!match)
            continue;
        matched = true;
        const int l = rule.level;
        category->setEnabled(QtDebugMsg, l == 0);
        category->setEnabled(QtInfoMsg, l == 0 || l == 4);
        category->setEnabled(QtWarningMsg, l == 0 || l == 4 || l == 1);
        category->setEnabled(QtCriticalMsg, l == 0 || l == 4 || l == 1 || l == 2);
    }
    return matched;
}

} // namespace Detail
} // namespace Norvo
