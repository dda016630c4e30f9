// The information panel's values for a calling point's account, from the exchange database: the
// account itself (number, money, status) from calling_points, its owner and the owner's telephone
// address from account_details, and the last service from the point's last closed tariff
// service. account_details is optional: a database without it gives owners by the point's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exchange/exchange_db.h"
#include "exchange/panel_filler.h"

namespace pt::host {

// What the exchange knows of an account's owner beyond the calling point (UTF-8).
struct AccountDetails {
  int32_t callingPoint = 0;
  std::string status;  // empty: from the money on the account
  std::string kind, group;
  std::string currency = "руб.";
  std::string owner, address, info;             // the owning organisation
  std::string person;                           // the person responsible for the account
  std::string city, street, house, flat, note;  // the owner's telephone's address
};

// Creates account_details when the database has none yet.
void CreateAccountDetailsTable(ExchangeDb& db);
// Adds or replaces the details of one account.
void SetAccountDetails(ExchangeDb& db, const AccountDetails& details);
// Details of the sample exchange's accounts (see sample_exchange.cpp).
void AddSampleAccountDetails(ExchangeDb& db);

// Every name the panel templates use, with its value; nullopt when there is no such point.
//   Account_Status   the details' status, else "Счет действует" with money on the account,
//                    "Нет средств на счете" without
//   Account_Type, Account_Group, Account_Currency ("руб." by default)
//   Account_ID, Account           the point's id (its account number)
//   Account_Summ                  the money on the account
//   ORG_NAME, ACCOUNT_ORGNAME     the owner, else the point's name
//   ORG_ADDRESS, ACCOUNT_ORGADDRESS, ORG_INFO, Account_Info
//   Account_FIO                   the person, else the owner's name
//   GTS_City, GTS_Street, GTS_House, GTS_Flat, GTS_Info (the note)
//   LastServ_Time, LastServ_Type (the price's destination, else the tariff number),
//   LastServ_Pay, LastServ_Curr   of the last closed tariff service; none without one
std::optional<PanelValues> AccountPanelValues(ExchangeDb& db, int32_t callingPoint);

}  // namespace pt::host
