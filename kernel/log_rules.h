#pragma once
// The rules that enable log levels per logging category: built-in rules,
// then those of NORVO_LOG_RULES, then the rules file's [common] and
// application sections, with redundant rules removed.

#include <QString>

#include <string>
#include <vector>

class QLoggingCategory;

namespace Norvo {

struct LogRule {
    std::string pattern; // the category name, or its beginning for a wildcard
    int level = 0;       // Qt's numbering: 0 debug, 1 warning, 2 critical, 3 fatal, 4 info
    int wildcard = 0;    // 1 when the rule ended in "*"

    // Parses "pattern=level"; on failure appends the reason to `errors`.
    bool parse(const QString& item, QString& errors);

    bool operator==(const LogRule& o) const
    {
        return pattern == o.pattern && level == o.level && wildcard == o.wildcard;
    }
};

namespace Detail {

// "*=critical" and "qt*=info".
std::vector<LogRule> builtInLogRules();

// The [common] and application sections of a rules file, each line
// followed by ";".
struct RuleFileTexts {
    QString common;
    QString application;
};
RuleFileTexts splitRuleFile(const QString& fileText, const QString& applicationSection);

// Appends the rules of one text ("a=debug;b*=info", lines or ";"-separated,
// "#" starts a comment).
void parseRuleText(const QString& text, std::vector<LogRule>& rules, QString& errors);

// Removes rules covered by a later rule, then rules that repeat the level
// of the nearest earlier rule covering them.
void removeRedundantRules(std::vector<LogRule>& rules);

// The whole list from the three texts.
std::vector<LogRule> assembleLogRules(const QString& environmentText, const RuleFileTexts& file,
                                      QString& errors);

// "debug", "info", "warning", "critical", "fatal" or "<error>".
const char* logLevelName(int level);
// "Active Log Rules:\n" and one "pattern[*]=level\n" line per rule.
QString activeRulesText(const std::vector<LogRule>& rules);

// Sets the category's levels from the matching rules; false when none matched.
bool applyLogRules(QLoggingCategory* category, const std::vector<LogRule>& rules);

} // namespace Detail
} // namespace Norvo
