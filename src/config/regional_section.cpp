/*
 * Builds a regional::Settings from the [REGIONAL] section, starting from the type's defaults and
 * replacing a field only when its key is present. Three helpers read separators, patterns and
 * numbered choices; each returns the fallback for an absent key and throws std::runtime_error for
 * a present but unusable value. The checks that compare the two separators run after both are
 * read.
 */
#include "config/regional_section.hpp"

#include <stdexcept>
#include <string>

namespace dero::config {

namespace {

char read_separator(const IniFile& ini, std::string_view key, char fallback) {
    // Presence is tested with has_key rather than by an empty read, so a key stored with an empty
    // value is an error, not the default.
    if (!ini.has_key(kRegionalSection, key))
        return fallback;
    const std::string value = ini.read(kRegionalSection, key);
    if (value.size() != 1) {
        throw std::runtime_error("configuration file: [" + std::string(kRegionalSection) + "] " +
                                 std::string(key) + " must be one character, not \"" + value +
                                 "\"");
    }
    return value[0];
}

std::string read_pattern(const IniFile& ini, std::string_view key, const std::string& fallback) {
    if (!ini.has_key(kRegionalSection, key))
        return fallback;
    std::string value = ini.read(kRegionalSection, key);
    if (value.empty()) {
        throw std::runtime_error("configuration file: [" + std::string(kRegionalSection) + "] " +
                                 std::string(key) + " is empty");
    }
    return value;
}

int read_choice(const IniFile& ini, std::string_view key, int fallback, int last) {
    if (!ini.has_key(kRegionalSection, key))
        return fallback;
    const std::string value = ini.read(kRegionalSection, key);
    int choice = -1;
    // Only one or two digits are accepted, so std::stoi cannot overflow; signs, blanks and longer
    // text leave choice at -1, so "-1" throws, and so does "16" when last is 15.
    if (!value.empty() && value.size() <= 2 &&
        value.find_first_not_of("0123456789") == std::string::npos)
        choice = std::stoi(value);
    if (choice < 0 || choice > last) {
        throw std::runtime_error("configuration file: [" + std::string(kRegionalSection) + "] " +
                                 std::string(key) + " must be a number from 0 to " +
                                 std::to_string(last) + ", not \"" + value + "\"");
    }
    return choice;
}

}  // namespace

regional::Settings read_regional_settings(const IniFile& ini) {
    regional::Settings s;
    s.decimal_separator = read_separator(ini, kDecimalSeparatorKey, s.decimal_separator);
    s.thousand_separator = read_separator(ini, kThousandSeparatorKey, s.thousand_separator);
    // The check applies to the default as well as to a value from the file; digits, signs,
    // exponent letters and blanks are refused.
    const char d = s.decimal_separator;
    if ((d >= '0' && d <= '9') || d == '+' || d == '-' || d == 'e' || d == 'E' || d == ' ' ||
        d == '\t') {
        throw std::runtime_error("configuration file: [" + std::string(kRegionalSection) + "] " +
                                 std::string(kDecimalSeparatorKey) + " cannot be '" +
                                 std::string(1, d) + "'");
    }
    // Compared after both are read, so a file that sets only one separator can clash with the
    // other's default.
    if (s.decimal_separator == s.thousand_separator) {
        throw std::runtime_error("configuration file: [" + std::string(kRegionalSection) + "] " +
                                 std::string(kDecimalSeparatorKey) + " and " +
                                 std::string(kThousandSeparatorKey) + " must differ");
    }
    s.short_date_format = read_pattern(ini, kShortDateFormatKey, s.short_date_format);
    s.long_time_format = read_pattern(ini, kLongTimeFormatKey, s.long_time_format);
    // An empty CURRENCY_SYMBOL is kept as an empty symbol, unlike the patterns, which must not be
    // empty.
    if (ini.has_key(kRegionalSection, kCurrencySymbolKey))
        s.currency_symbol = ini.read(kRegionalSection, kCurrencySymbolKey);
    s.currency_format = read_choice(ini, kCurrencyFormatKey, s.currency_format, 3);
    s.negative_currency_format =
        read_choice(ini, kNegativeCurrencyFormatKey, s.negative_currency_format, 15);
    return s;
}

void load_regional_settings(const IniFile& ini) {
    // When reading throws, set_current is not called and the current settings stay as they were.
    regional::set_current(read_regional_settings(ini));
}

}  // namespace dero::config
