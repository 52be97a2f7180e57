#pragma once
// Records of workspace discovery: the memberships list, the work context and the businesses an
// account owns. All read only, except OwnerBusiness, which the interface also receives.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "util/record_codec.h"

namespace records {

// One workspace of the memberships answer; all four keys required.
struct MemberWorkspace {
  std::string id;
  std::string name;
  std::string kind;
  std::string role;

  static constexpr std::string_view record_name = "Workspace";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("id", &MemberWorkspace::id), field("name", &MemberWorkspace::name),
                      field("kind", &MemberWorkspace::kind), field("role", &MemberWorkspace::role)};
  }
};

// Answer of GET "/v1/memberships".
struct Memberships {
  std::vector<MemberWorkspace> workspaces;

  static constexpr std::string_view record_name = "Memberships";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("workspaces", &Memberships::workspaces)};
  }
};

struct WorkBilling {
  std::string business_name;

  static constexpr std::string_view record_name = "WorkBilling";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("business_name", &WorkBilling::business_name)};
  }
};

// Answer of GET "/v1/work/context".
struct WorkContext {
  std::string business_id;
  WorkBilling billing;
  std::string role;

  static constexpr std::string_view record_name = "WorkContext";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("business_id", &WorkContext::business_id),
                      field("billing", &WorkContext::billing), field("role", &WorkContext::role)};
  }
};

// A business the account owns; written with all three keys.
struct OwnerBusiness {
  std::string id;
  std::string name;
  std::string kind;  // empty when the service sends none

  bool operator==(const OwnerBusiness&) const = default;

  static constexpr std::string_view record_name = "OwnerBusiness";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("id", &OwnerBusiness::id), field("name", &OwnerBusiness::name),
                      field("kind", &OwnerBusiness::kind, util::record::kDefault)};
  }
};

// Answer of GET "/v1/businesses/mine".
struct OwnerBusinessesResp {
  std::vector<OwnerBusiness> businesses;

  static constexpr std::string_view record_name = "OwnerBusinessesResp";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("businesses", &OwnerBusinessesResp::businesses)};
  }
};

}  // namespace records
