#pragma once
// Records of creating and editing employee accounts.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "util/record_codec.h"

namespace records {

// Body of POST "/v1/employees". It only refers to the command's argument texts, which must
// outlive it, so the password is not copied.
struct CreateEmployeeReq {
  std::optional<std::string_view> email;     // left out when absent
  std::optional<std::string_view> username;  // left out when absent
  std::string_view password;
  std::string_view display_name;
  std::string_view business_id;

  static constexpr std::string_view record_name = "CreateEmployeeReq";
  static constexpr auto record_fields() {
    using util::record::field;
    using util::record::kOmitWhenAbsent;
    return std::tuple{field("email", &CreateEmployeeReq::email, kOmitWhenAbsent),
                      field("username", &CreateEmployeeReq::username, kOmitWhenAbsent),
                      field("password", &CreateEmployeeReq::password),
                      field("display_name", &CreateEmployeeReq::display_name),
                      field("business_id", &CreateEmployeeReq::business_id)};
  }
};

struct CreatedEmployee {
  std::string id;
  std::string email;
  std::string username;
  std::string display_name;

  bool operator==(const CreatedEmployee&) const = default;

  static constexpr std::string_view record_name = "CreatedEmployee";
  static constexpr auto record_fields() {
    using util::record::field;
    using util::record::kDefault;
    return std::tuple{field("id", &CreatedEmployee::id, kDefault),
                      field("email", &CreatedEmployee::email, kDefault),
                      field("username", &CreatedEmployee::username, kDefault),
                      field("display_name", &CreatedEmployee::display_name, kDefault)};
  }
};

// Answer of the create and the update request.
struct CreateEmployeeResp {
  CreatedEmployee employee;

  static constexpr std::string_view record_name = "CreateEmployeeResp";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("employee", &CreateEmployeeResp::employee, util::record::kDefault)};
  }
};

}  // namespace records
