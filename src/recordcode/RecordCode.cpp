#include "recordcode/RecordCode.h"

#include <cmath>
#include <string>

std::int32_t TimeToCode(std::string_view timeStamp)
{
    // Weights double per character; kept in 64 bits so a long text cannot overflow
    // before it is cut to the 32-bit range the code works in.
    std::uint64_t sum = 0;
    std::uint64_t weight = 1;
    for (const char c : timeStamp) {
        const std::uint64_t digit = (c >= '0' && c <= '9') ? static_cast<std::uint64_t>(c - '0') : 0;
        sum += digit * weight;
        weight = weight < (std::uint64_t{1} << 40) ? weight * 2 : weight;
    }
    if (sum == 0) {
        return 0;
    }
    std::string digits = std::to_string(sum);
    std::string reversed(digits.rbegin(), digits.rend());
    const double v = std::stod(reversed);
    return static_cast<std::int32_t>(std::floor(std::log10(v) * 1000000.0));
}

std::int32_t RecordCode(std::string_view timeStamp, std::int32_t level, std::int32_t steps)
{
    const auto a = static_cast<std::size_t>(((steps % 10) + 10) % 10);
    // The product wraps in 32 bits before its last digit is taken, as the site computes it.
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(level) * static_cast<std::uint32_t>(steps));
    const auto b = static_cast<std::size_t>(((product % 10) + 10) % 10);
    std::uint32_t code = static_cast<std::uint32_t>(TimeToCode(timeStamp));
    code += static_cast<std::uint32_t>(level) * static_cast<std::uint32_t>(codeFactors[a]);
    code += static_cast<std::uint32_t>(steps) * static_cast<std::uint32_t>(codeFactors[b]);
    return static_cast<std::int32_t>(code);
}
