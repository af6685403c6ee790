#pragma once
// The spellings of a stock code: as the user types it and as each quote
// service asks for it. One code, in any of its spellings, is one
// (market, symbol) pair; each service is asked in its own spelling, so a
// failover or a switch of source asks for the same code.
//
//   typed (any letter case)                      market  symbol
//   SH600519 SZ399001 BJ430047 (stocks, ETFs,    cn      SH600519
//     indices)
//   HK00700 00700 00700.HK 700.HK rt_hk00700     hk      00700
//     r_hk00700
//   HKHSI HSI.HK rt_hkHSI r_hkHSI (also HSCEI,   hk      HSI
//     HSTECH)
//   AAPL AAPL.US gb_aapl usAAPL BRK.B            us      AAPL, BRK.B
//   .DJI gb_$dji usDJI (.IXIC, .INX, .NDX)       us      .DJI
//
//   asked as     cn         hk                  us
//   Snowball     SH600519   00700   HKHSI       AAPL     .DJI
//   Sina         sh600519   rt_hk00700 rt_hkHSI gb_aapl  gb_$dji
//   Tencent      sh600519   r_hk00700  r_hkHSI  usAAPL   usDJI
//
// Tencent's "us" is told from a ticker beginning with US by its case:
// usQQQ is QQQ, USQQQ and usqqq are the ticker USQQQ. Qt-free.

#include <optional>
#include <string>
#include <string_view>

#include "lib/session_calendar.h"
#include "quotes/source_failover.h"

namespace code_forms {

enum class Market { cn, hk, us };

struct Code {
    Market market;
    std::string symbol;
    bool operator==(const Code& other) const {
        return market == other.market && symbol == other.symbol;
    }
};

// The code a spelling stands for; nullopt for one that is none of the
// above (such as 600519 without its market, or a futures code).
std::optional<Code> parse(std::string_view text);

// How `source` is asked for a code.
std::string request_form(const Code& code, QuoteSource source);
// A typed code as `source` is asked for it: its own spelling when it parses,
// else as typed in the case that source takes (upper for Snowball, lower for
// Sina and Tencent).
std::string request_form(std::string_view typed, QuoteSource source);
// The symbol the typed code's entry carries in `source`'s answer, and in its
// list of unknown codes: the request form, in lower case for Snowball (whose
// client keys entries by the answer's symbol in lower case).
std::string answer_key(std::string_view typed, QuoteSource source);

// A typed code's market: cn for a spelling that does not parse.
Market market_of(std::string_view typed);
// The calendar market whose hours and closures a market keeps.
session::Market calendar_market(Market market);
// The currency its prices are in, as the details show it: empty for the
// yuan of the A-shares, which goes without saying.
std::string_view currency(Market market);
// The most decimals its prices are quoted with: 3 (Hong Kong; Chinese
// funds and indices), 2 (the United States).
int price_decimals(Market market);

}  // namespace code_forms
