#pragma once

// The demo database with a small delivery world of its own, served over
// HTTP by the real method table:
//
//  carriers   990 active with a password, 991 inactive, 992 without password
//  customers  990001 Padaria Sol (address 99101), 990002 Mercado Lua
//             (supplier 99002; address 99102 commercial, 99103 delivery),
//             990003 without any address
//  documents  budget 99501/1 (tax address 99101, supplier 99001, a note),
//             counter sale 99601 (delivery address 99101, no supplier, no
//             note), stock exit 99701 (customer 990002, a note of 300
//             characters), transfer 99801 (customer 990003)
//  deliveries 99001 'O' 99501, 99002 'V' 99601, 99003 'SE' 99701 and
//             99005 'T' 99801 designated ('D') to carrier 990; 99004 'O'
//             awaiting designation ('P')
//  items      99001: DL-1 (line 99501, check 501, QTD not set: 6 to deliver)
//             and DL-2 (line 99502, no check number, 4); 99003: DL-1 2,5;
//             99004: DL-1 3; 99002 none
//  volumes    99001: VOL-A (contents: items 99011 x2, 99012 x1), VOL-B
//             (empty); label VOL-S on 99003 and 99004
//  pickup     request 99901 (customer 990001, budget 99501/1) of 99001
//  vehicles   9901 ABC1234 Fiat Uno and 9902 without make, both of drivers
//             of carrier 990

#include <optional>
#include <string>

#include <boost/json.hpp>

#include "methods/lists/list_fixture.hpp"
#include "support/in_process_server.hpp"
#include "support/net_client.hpp"

namespace dero::methods::deliveries::test {

class DeliveryWorld : public lists::test::ListDatabase {
  protected:
    DeliveryWorld();

    // The methods of a domain over HTTP: GET of "<method>/<arguments>" and
    // POST of a body to "<method>".
    ::dero::test::HttpResponse get(const std::string& path);
    ::dero::test::HttpResponse post(const std::string& method, const std::string& body);

    // The objects of the list a reply holds (`array` is its one field);
    // empty for JSON null. Fails the test on a reply other than 200.
    static boost::json::array rows(const ::dero::test::HttpResponse& reply,
                                   const std::string& array);
    // One field of every object of such a list.
    static std::vector<std::string> field(const ::dero::test::HttpResponse& reply,
                                          const std::string& array, const std::string& name);

    std::string scalar(const std::string& sql, const db::Binds& binds = {});

  private:
    std::optional<::dero::test::InProcessServer> server_;
};

}  // namespace dero::methods::deliveries::test
