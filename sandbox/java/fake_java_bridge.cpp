#include "sandbox/java/fake_java_bridge.h"

#include <algorithm>

#include "platform/base/errors.h"

namespace qm::sandbox {

using java::JavaClass;
using java::JavaException;
using java::JavaObject;
using java::JavaType;
using java::JavaValue;

struct FakeJavaBridge::Object {
  std::string className;
  std::string classOf;  // for the object of a class: the class's name
  std::shared_ptr<java::ProxyLink> proxy;
  mutable std::mutex mutex;
  std::map<std::string, JavaValue, std::less<>> fields;
};

class FakeJavaBridge::Handle final : public java::JavaHandle {
 public:
  explicit Handle(std::shared_ptr<Object> object) : object_(std::move(object)) {}
  void* Raw() const override { return object_.get(); }
  const std::shared_ptr<Object>& Get() const { return object_; }

 private:
  std::shared_ptr<Object> object_;
};

namespace {

JavaValue ZeroOf(JavaType type) {
  switch (type) {
    case JavaType::Void:
      return JavaValue();
    case JavaType::Bool:
      return JavaValue(false);
    case JavaType::Int:
      return JavaValue(std::int32_t{0});
    case JavaType::Long:
      return JavaValue(std::int64_t{0});
    case JavaType::Float:
      return JavaValue(0.0f);
    case JavaType::Double:
      return JavaValue(0.0);
    case JavaType::String:
      return JavaValue(java::JavaString());
    case JavaType::Object:
      return JavaValue(JavaObject());
    case JavaType::BoolArray:
      return JavaValue(std::vector<bool>());
    case JavaType::ByteArray:
      return JavaValue(std::vector<std::uint8_t>());
    case JavaType::IntArray:
      return JavaValue(std::vector<std::int32_t>());
    case JavaType::LongArray:
      return JavaValue(std::vector<std::int64_t>());
    case JavaType::FloatArray:
      return JavaValue(std::vector<float>());
    case JavaType::DoubleArray:
      return JavaValue(std::vector<double>());
    case JavaType::StringArray:
      return JavaValue(std::vector<std::string>());
    case JavaType::ObjectArray:
      return JavaValue(std::vector<JavaObject>());
  }
  return JavaValue();
}

// A value as the Java type asked for, as the JNI bridge converts results and fields.
JavaValue Convert(const JavaValue& value, JavaType wanted, const std::string& what) {
  if (wanted == JavaType::Void) return JavaValue();
  if (value.Type() == JavaType::Void) return ZeroOf(wanted);
  if (value.Type() == wanted) return value;
  if (wanted == JavaType::Long && value.Type() == JavaType::Int) {
    return JavaValue(std::int64_t{value.As<std::int32_t>()});
  }
  if (wanted == JavaType::Double && value.Type() == JavaType::Float) {
    return JavaValue(double{value.As<float>()});
  }
  // Any reference reads as an object.
  if (wanted == JavaType::Object && value.Type() == JavaType::String && value.IsNull()) {
    return JavaValue(JavaObject());
  }
  throw InvalidOperationError("Fake Java " + what + " gives " +
                              std::string(java::JavaTypeName(value.Type())) + ", not " +
                              std::string(java::JavaTypeName(wanted)));
}

bool Assignable(const JavaValue& current, const JavaValue& value) {
  if (current.Type() == value.Type() || current.Type() == JavaType::Void) return true;
  // A null String may go where an object goes, and the other way round.
  return value.IsNull() &&
         (current.Type() == JavaType::Object || current.Type() == JavaType::String);
}

std::string Signature(const std::string& className, std::string_view member,
                      std::span<const JavaValue> args) {
  std::string text = className + "." + std::string(member) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    text += (i ? ", " : "") + std::string(java::JavaTypeName(args[i].Type()));
  }
  return text + ")";
}

FakeJavaMethod Thrower(std::string exceptionClass, std::string message) {
  return [exceptionClass = std::move(exceptionClass), message = std::move(message)](
             FakeJavaCall&) -> JavaValue { throw JavaException(exceptionClass, message); };
}

}  // namespace

std::vector<JavaType> JavaCallRecord::ArgTypes() const {
  std::vector<JavaType> types;
  for (const auto& arg : args)
    types.push_back(arg.Type());
  return types;
}

std::string JavaCallRecord::Describe() const {
  std::string text = member + "(";
  for (std::size_t i = 0; i < args.size(); ++i)
    text += (i ? ", " : "") + args[i].Describe();
  return text + ")";
}

FakeJavaClass& FakeJavaClass::Static(const std::string& name, FakeJavaMethod handler) {
  std::lock_guard lock(mutex_);
  statics_[name] = std::move(handler);
  return *this;
}

FakeJavaClass& FakeJavaClass::Method(const std::string& name, FakeJavaMethod handler) {
  std::lock_guard lock(mutex_);
  methods_[name] = std::move(handler);
  return *this;
}

FakeJavaClass& FakeJavaClass::Silent(const std::string& name) {
  return Method(name, [](FakeJavaCall&) { return JavaValue(); });
}

FakeJavaClass& FakeJavaClass::SilentStatic(const std::string& name) {
  return Static(name, [](FakeJavaCall&) { return JavaValue(); });
}

FakeJavaClass& FakeJavaClass::SilentByDefault() {
  std::lock_guard lock(mutex_);
  silentByDefault_ = true;
  return *this;
}

FakeJavaClass& FakeJavaClass::Throws(const std::string& name, std::string exceptionClass,
                                     std::string message) {
  return Method(name, Thrower(std::move(exceptionClass), std::move(message)));
}

FakeJavaClass& FakeJavaClass::ThrowsStatic(const std::string& name, std::string exceptionClass,
                                           std::string message) {
  return Static(name, Thrower(std::move(exceptionClass), std::move(message)));
}

FakeJavaClass& FakeJavaClass::Constructor(FakeJavaMethod handler) {
  std::lock_guard lock(mutex_);
  constructor_ = std::move(handler);
  return *this;
}

FakeJavaClass& FakeJavaClass::Field(const std::string& name, JavaValue initial) {
  std::lock_guard lock(mutex_);
  fields_[name] = std::move(initial);
  return *this;
}

FakeJavaClass& FakeJavaClass::StaticField(const std::string& name, JavaValue value) {
  std::lock_guard lock(mutex_);
  staticFields_[name] = std::move(value);
  return *this;
}

FakeJavaBridge::FakeJavaBridge() : FakeJavaBridge(Options()) {}

FakeJavaBridge::FakeJavaBridge(Options options) : options_(std::move(options)) {
  attached_.insert(std::this_thread::get_id());
  DefineClass(options_.playerClass).StaticField(options_.activityField, JavaValue(JavaObject()));
  DefineClass("android.os.Build$VERSION").StaticField("SDK_INT", JavaValue(options_.sdkInt));
}

FakeJavaBridge::~FakeJavaBridge() = default;

FakeJavaClass& FakeJavaBridge::DefineClass(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto& entry = classes_[name];
  if (!entry) entry = std::make_shared<FakeJavaClass>(name);
  return *entry;
}

void FakeJavaBridge::FailClassLookup(const std::string& name, std::string exceptionClass,
                                     std::string message) {
  std::lock_guard lock(mutex_);
  lookupFailures_.insert_or_assign(name,
                                   JavaException(std::move(exceptionClass), std::move(message)));
}

JavaObject FakeJavaBridge::MakeObject(const std::string& className) {
  auto object = std::make_shared<Object>();
  object->className = className;
  if (auto type = Find(className)) {
    std::lock_guard lock(type->mutex_);
    object->fields = type->fields_;
  }
  return Wrap(std::move(object));
}

JavaObject FakeJavaBridge::MakeActivity(const std::string& className) {
  DefineClass(className).Method("runOnUiThread", [](FakeJavaCall& call) -> JavaValue {
    auto& bridge = call.bridge;
    if (call.args.size() != 1) throw JavaException("java.lang.NoSuchMethodError", "runOnUiThread");
    const auto runnable = call.args[0].As<JavaObject>();
    {
      std::lock_guard lock(bridge.mutex_);
      if (bridge.deferUi_) {
        bridge.uiQueue_.push_back(runnable);
        return {};
      }
    }
    bridge.CallFromJava(runnable, "run", {});
    return {};
  });
  auto activity = MakeObject(className);
  SetCurrentActivity(activity);
  return activity;
}

void FakeJavaBridge::SetCurrentActivity(const JavaObject& activity) {
  DefineClass(options_.playerClass).StaticField(options_.activityField, JavaValue(activity));
}

void FakeJavaBridge::SendMessage(std::string objectPath, std::string method,
                                 std::optional<std::string> argument) {
  Messages().Post({std::move(objectPath), std::move(method), std::move(argument)});
}

JavaValue FakeJavaBridge::CallFromJava(const JavaObject& target, const std::string& method,
                                       std::vector<JavaValue> args) {
  auto object = Unwrap(target);
  if (!object) throw MissingObjectError("Java call of " + method + " on null");
  if (object->proxy) return object->proxy->Invoke(method, args);
  auto type = Find(object->className);
  FakeJavaMethod handler;
  if (type) {
    std::lock_guard lock(type->mutex_);
    if (auto found = type->methods_.find(method); found != type->methods_.end()) {
      handler = found->second;
    }
  }
  if (!handler) {
    throw JavaException("java.lang.NoSuchMethodError", Signature(object->className, method, args));
  }
  FakeJavaCall call{*this, object->className, method, target, args, JavaType::Void};
  return handler(call);
}

void FakeJavaBridge::DeferUiThread(bool defer) {
  std::lock_guard lock(mutex_);
  deferUi_ = defer;
}

std::size_t FakeJavaBridge::RunUiThread() {
  std::vector<JavaObject> due;
  {
    std::lock_guard lock(mutex_);
    due.swap(uiQueue_);
  }
  for (const auto& runnable : due)
    CallFromJava(runnable, "run", {});
  return due.size();
}

void FakeJavaBridge::SetAttachStatus(int status) {
  std::lock_guard lock(mutex_);
  attachStatus_ = status;
}

std::string FakeJavaBridge::ClassNameOf(const JavaObject& object) const {
  auto found = Unwrap(object);
  return found ? found->className : std::string();
}

JavaValue FakeJavaBridge::FieldOf(const JavaObject& object, const std::string& name) const {
  auto found = Unwrap(object);
  if (!found) throw MissingObjectError("Field " + name + " of null");
  std::lock_guard lock(found->mutex);
  auto field = found->fields.find(name);
  if (field == found->fields.end()) {
    throw JavaException("java.lang.NoSuchFieldError", found->className + "." + name);
  }
  return field->second;
}

std::vector<JavaCallRecord> FakeJavaBridge::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<JavaCallRecord> FakeJavaBridge::CallsTo(const std::string& member) const {
  std::vector<JavaCallRecord> found;
  std::lock_guard lock(mutex_);
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
               [&](const JavaCallRecord& call) { return call.member == member; });
  return found;
}

std::vector<std::vector<std::string>> FakeJavaBridge::ArgsOf(const std::string& member) const {
  std::vector<std::vector<std::string>> all;
  for (const auto& call : CallsTo(member)) {
    std::vector<std::string> args;
    for (const auto& arg : call.args)
      args.push_back(arg.Type() == java::JavaType::String ? arg.As<std::string>() : arg.Describe());
    all.push_back(std::move(args));
  }
  return all;
}

std::size_t FakeJavaBridge::CountCalls(const std::string& member) const {
  return CallsTo(member).size();
}

void FakeJavaBridge::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::shared_ptr<FakeJavaBridge::Object> FakeJavaBridge::Unwrap(const JavaObject& object) const {
  if (!object) return nullptr;
  const auto* handle = dynamic_cast<const Handle*>(object.Handle().get());
  if (!handle) throw ArgumentError("The Java object was made by another Java bridge");
  return handle->Get();
}

JavaObject FakeJavaBridge::Wrap(std::shared_ptr<Object> object) const {
  return JavaObject(std::make_shared<Handle>(std::move(object)));
}

std::shared_ptr<FakeJavaClass> FakeJavaBridge::Find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(name);
  return found == classes_.end() ? nullptr : found->second;
}

std::shared_ptr<FakeJavaClass> FakeJavaBridge::Require(const JavaClass& type) const {
  auto object = Unwrap(type.Object());
  if (!object || object->classOf.empty()) throw MissingObjectError("Not a Java class");
  return Find(object->classOf);
}

std::shared_ptr<FakeJavaBridge::Object> FakeJavaBridge::ClassObject(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto& object = classObjects_[name];
  if (!object) {
    object = std::make_shared<Object>();
    object->className = "java.lang.Class";
    object->classOf = name;
  }
  return object;
}

void FakeJavaBridge::Record(JavaCallRecord::Kind kind, std::string className, std::string member,
                            std::vector<JavaValue> args) {
  const auto thread = std::this_thread::get_id();
  std::lock_guard lock(mutex_);
  calls_.push_back({kind, std::move(className), std::move(member), std::move(args), thread,
                    attached_.contains(thread)});
}

JavaValue FakeJavaBridge::Answer(const FakeJavaMethod& handler, FakeJavaCall& call) {
  return Convert(handler(call), call.result, call.className + "." + call.member);
}

JavaClass FakeJavaBridge::TryFindClass(std::string_view name) {
  std::string dotted(name);
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  Record(JavaCallRecord::Kind::FindClass, dotted, "", {});
  {
    std::lock_guard lock(mutex_);
    if (auto failure = lookupFailures_.find(dotted); failure != lookupFailures_.end()) {
      throw failure->second;
    }
  }
  if (!Find(dotted)) return JavaClass();
  return JavaClass(Wrap(ClassObject(dotted)), dotted);
}

JavaClass FakeJavaBridge::ClassOf(const JavaObject& object) {
  auto found = Unwrap(object);
  if (!found) throw MissingObjectError("The class of a null Java object");
  return JavaClass(Wrap(ClassObject(found->className)), found->className);
}

JavaObject FakeJavaBridge::NewObject(const JavaClass& type, std::span<const JavaValue> args) {
  if (!type) throw MissingObjectError("Cannot construct an object of a null Java class");
  Record(JavaCallRecord::Kind::New, type.Name(), "", {args.begin(), args.end()});
  auto definition = Require(type);
  if (!definition) {
    throw JavaException("java.lang.NoSuchMethodError", Signature(type.Name(), "<init>", args));
  }
  auto made = MakeObject(type.Name());
  FakeJavaMethod constructor;
  {
    std::lock_guard lock(definition->mutex_);
    constructor = definition->constructor_;
  }
  if (constructor) {
    FakeJavaCall call{*this, type.Name(), "<init>", made, args, JavaType::Void};
    constructor(call);
  } else if (!args.empty()) {
    throw JavaException("java.lang.NoSuchMethodError", Signature(type.Name(), "<init>", args));
  }
  return made;
}

JavaValue FakeJavaBridge::Invoke(const JavaObject& target, std::string_view method, JavaType result,
                                 std::span<const JavaValue> args) {
  auto object = Unwrap(target);
  if (!object) throw MissingObjectError("Java call of " + std::string(method) + " on null");
  Record(JavaCallRecord::Kind::Call, object->className, std::string(method),
         {args.begin(), args.end()});
  const std::string what = object->className + "." + std::string(method);
  if (object->proxy) return Convert(object->proxy->Invoke(method, args), result, what);
  FakeJavaMethod handler;
  if (auto type = Find(object->className)) {
    std::lock_guard lock(type->mutex_);
    if (auto found = type->methods_.find(method); found != type->methods_.end()) {
      handler = found->second;
    } else if (type->silentByDefault_) {
      return ZeroOf(result);
    }
  }
  if (!handler) {
    throw JavaException("java.lang.NoSuchMethodError", Signature(object->className, method, args));
  }
  FakeJavaCall call{*this, object->className, std::string(method), target, args, result};
  return Answer(handler, call);
}

JavaValue FakeJavaBridge::InvokeStatic(const JavaClass& type, std::string_view method,
                                       JavaType result, std::span<const JavaValue> args) {
  if (!type) throw MissingObjectError("Java call of " + std::string(method) + " on a null class");
  Record(JavaCallRecord::Kind::CallStatic, type.Name(), std::string(method),
         {args.begin(), args.end()});
  FakeJavaMethod handler;
  if (auto definition = Require(type)) {
    std::lock_guard lock(definition->mutex_);
    if (auto found = definition->statics_.find(method); found != definition->statics_.end()) {
      handler = found->second;
    } else if (definition->silentByDefault_) {
      return ZeroOf(result);
    }
  }
  if (!handler) {
    throw JavaException("java.lang.NoSuchMethodError", Signature(type.Name(), method, args));
  }
  FakeJavaCall call{*this, type.Name(), std::string(method), JavaObject(), args, result};
  return Answer(handler, call);
}

JavaValue FakeJavaBridge::GetField(const JavaObject& target, std::string_view name, JavaType type) {
  auto object = Unwrap(target);
  if (!object) throw MissingObjectError("Java field " + std::string(name) + " of null");
  Record(JavaCallRecord::Kind::GetField, object->className, std::string(name), {});
  std::lock_guard lock(object->mutex);
  auto field = object->fields.find(name);
  if (field == object->fields.end()) {
    throw JavaException("java.lang.NoSuchFieldError", object->className + "." + std::string(name));
  }
  return Convert(field->second, type, object->className + "." + std::string(name));
}

void FakeJavaBridge::SetField(const JavaObject& target, std::string_view name,
                              const JavaValue& value) {
  auto object = Unwrap(target);
  if (!object) throw MissingObjectError("Java field " + std::string(name) + " of null");
  Record(JavaCallRecord::Kind::SetField, object->className, std::string(name), {value});
  std::lock_guard lock(object->mutex);
  auto field = object->fields.find(name);
  if (field == object->fields.end()) {
    throw JavaException("java.lang.NoSuchFieldError", object->className + "." + std::string(name));
  }
  if (!Assignable(field->second, value)) {
    throw InvalidOperationError("Java field " + object->className + "." + std::string(name) +
                                " is " + std::string(java::JavaTypeName(field->second.Type())) +
                                ", not " + std::string(java::JavaTypeName(value.Type())));
  }
  field->second = value;
}

JavaValue FakeJavaBridge::GetStaticField(const JavaClass& type, std::string_view name,
                                         JavaType fieldType) {
  if (!type) throw MissingObjectError("Java field " + std::string(name) + " of a null class");
  Record(JavaCallRecord::Kind::GetField, type.Name(), std::string(name), {});
  const std::string what = type.Name() + "." + std::string(name);
  if (auto definition = Require(type)) {
    std::lock_guard lock(definition->mutex_);
    if (auto field = definition->staticFields_.find(name);
        field != definition->staticFields_.end()) {
      return Convert(field->second, fieldType, what);
    }
  }
  throw JavaException("java.lang.NoSuchFieldError", what);
}

void FakeJavaBridge::SetStaticField(const JavaClass& type, std::string_view name,
                                    const JavaValue& value) {
  if (!type) throw MissingObjectError("Java field " + std::string(name) + " of a null class");
  Record(JavaCallRecord::Kind::SetField, type.Name(), std::string(name), {value});
  const std::string what = type.Name() + "." + std::string(name);
  if (auto definition = Require(type)) {
    std::lock_guard lock(definition->mutex_);
    if (auto field = definition->staticFields_.find(name);
        field != definition->staticFields_.end()) {
      if (!Assignable(field->second, value)) {
        throw InvalidOperationError("Java field " + what + " is " +
                                    std::string(java::JavaTypeName(field->second.Type())) +
                                    ", not " + std::string(java::JavaTypeName(value.Type())));
      }
      field->second = value;
      return;
    }
  }
  throw JavaException("java.lang.NoSuchFieldError", what);
}

bool FakeJavaBridge::IsSameObject(const JavaObject& first, const JavaObject& second) {
  return Unwrap(first) == Unwrap(second);
}

JavaObject FakeJavaBridge::CurrentActivity() {
  auto player = TryFindClass(options_.playerClass);
  if (!player) throw MissingObjectError("The player class " + options_.playerClass + " is missing");
  return GetStatic<JavaObject>(player, options_.activityField);
}

int FakeJavaBridge::AttachCurrentThread() {
  Record(JavaCallRecord::Kind::Attach, "", "", {});
  std::lock_guard lock(mutex_);
  if (attachStatus_ != 0) return attachStatus_;
  attached_.insert(std::this_thread::get_id());
  return 0;
}

int FakeJavaBridge::DetachCurrentThread() {
  Record(JavaCallRecord::Kind::Detach, "", "", {});
  std::lock_guard lock(mutex_);
  attached_.erase(std::this_thread::get_id());
  return 0;
}

bool FakeJavaBridge::IsCurrentThreadAttached() {
  std::lock_guard lock(mutex_);
  return attached_.contains(std::this_thread::get_id());
}

JavaObject FakeJavaBridge::NewProxyObject(std::string_view interfaceName,
                                          std::shared_ptr<java::ProxyLink> link) {
  Record(JavaCallRecord::Kind::Proxy, std::string(interfaceName), "", {});
  auto object = std::make_shared<Object>();
  object->className = std::string(interfaceName);
  object->proxy = std::move(link);
  return Wrap(std::move(object));
}

}  // namespace qm::sandbox
