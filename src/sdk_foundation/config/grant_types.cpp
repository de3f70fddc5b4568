/*
 * Reads and writes the polymorphic grant and pay types, and finds the password grant in a list.
 * The "type" text selects the record class on reading, while on writing the class of the object
 * decides. Pay types have just one record class, so nothing is selected for them.
 */
#include "sdk_foundation/config/grant_types.h"

#include "platform/json/binder.h"
#include "sdk_foundation/config/pay_types.h"

namespace ZaraDuz::Config {

namespace {

void RequireObject(const json::Value& value, json::Context& context) {
  if (!value.IsObject()) {
    context.Fail("expected an object, found " + std::string(json::KindName(value.GetKind())));
  }
}

// `Record` has to derive from `Interface`, as the new record is returned through a pointer to it.
template <class Record, class Interface>
std::shared_ptr<Interface> Fill(const json::Value& value, json::Context& context) {
  auto made = std::make_shared<Record>();
  // Filled with the reader's own settings, so nested values go through the same handling.
  json::DecodeInto(value, *made, context);
  return made;
}

}  // namespace

// Null entries are skipped and the search ends at the first grant whose type text matches. The
// result is null when nothing matches, or when that grant is of another class.
std::shared_ptr<PasswordAuthGrantType> GrantTypesExtension::GetPasswordAuth(
    const GrantTypeList& grantTypes) {
  for (const auto& grantType : grantTypes) {
    if (grantType && IsPasswordAuth(*grantType)) {
      return std::dynamic_pointer_cast<PasswordAuthGrantType>(grantType);
    }
  }
  return nullptr;
}

std::shared_ptr<PasswordAuthGrantType> GrantTypesExtension::GetPasswordAuth(
    const std::optional<GrantTypeList>& grantTypes) {
  // A missing list is treated like one without a password grant.
  return grantTypes ? GetPasswordAuth(*grantTypes) : nullptr;
}

bool GrantTypesExtension::IsPasswordAuth(const IGrantType& grantType) {
  return grantType.Type == kPasswordGrantType;
}

std::shared_ptr<IGrantType> GrantTypeConverter::Read(const json::Value& value,
                                                     json::Context& context) {
  RequireObject(value, context);
  const auto& object = value.AsObject();
  const json::Value* type = object.Find("type");
  // The string check comes before `AsString`, so a "type" of another JSON kind falls through to
  // the native record, as does a missing one.
  if (type != nullptr && type->IsString() && type->AsString() == kPasswordGrantType) {
    return Fill<PasswordAuthGrantType, IGrantType>(value, context);
  }
  return Fill<NativeAuthGrantType, IGrantType>(value, context);
}

json::Value GrantTypeConverter::Write(const std::shared_ptr<IGrantType>& value,
                                      json::Context& context) {
  if (!value) return {};
  if (const auto* password = dynamic_cast<const PasswordAuthGrantType*>(value.get())) {
    return json::Encode(*password, context);
  }
  if (const auto* native = dynamic_cast<const NativeAuthGrantType*>(value.get())) {
    return json::Encode(*native, context);
  }
  // For any other implementation of the interface just `Type` is known, so only that is carried
  // over.
  NativeAuthGrantType plain;
  plain.Type = value->Type;
  return json::Encode(plain, context);
}

std::shared_ptr<IPayType> PayTypeConverter::Read(const json::Value& value, json::Context& context) {
  RequireObject(value, context);
  return Fill<NativePaymentType, IPayType>(value, context);
}

json::Value PayTypeConverter::Write(const std::shared_ptr<IPayType>& value,
                                    json::Context& context) {
  if (!value) return {};
  NativePaymentType plain;
  // `Type` alone is copied, whatever the object's class; a field added to a pay record would not
  // be written until it is copied here too.
  plain.Type = value->Type;
  return json::Encode(plain, context);
}

}  // namespace ZaraDuz::Config
