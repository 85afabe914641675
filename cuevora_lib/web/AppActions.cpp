#include "web/AppActions.h"

#include <rapidjson/document.h>

#include <utility>

namespace web {

bool parseAppAction(const std::string& payload, AppAction& out) {
    rapidjson::Document document;
    document.Parse(payload.c_str(), payload.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    const auto name = document.FindMember("name");
    const auto args = document.FindMember("args");
    if (name == document.MemberEnd() || !name->value.IsString()) return false;
    if (args == document.MemberEnd() || !args->value.IsArray()) return false;
    std::vector<std::string> arguments;
    arguments.reserve(args->value.Size());
    for (const auto& argument : args->value.GetArray()) {
        if (!argument.IsString()) return false;
        arguments.emplace_back(argument.GetString(), argument.GetStringLength());
    }
    out.name.assign(name->value.GetString(), name->value.GetStringLength());
    out.arguments = std::move(arguments);
    return true;
}

void AppActionRegistry::add(const std::string& name, AppActionHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_[name].push_back(std::move(handler));
}

bool AppActionRegistry::has(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return handlers_.count(name) != 0;
}

std::vector<AppActionHandler> AppActionRegistry::handlersOf(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = handlers_.find(name);
    return found == handlers_.end() ? std::vector<AppActionHandler>{} : found->second;
}

bool AppActionQueue::receive(AppAction action) {
    if (!registry_.has(action.name)) return false;
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(action));
    return true;
}

void AppActionQueue::defer(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    deferred_.push_back(std::move(work));
}

void AppActionQueue::dispatch() {
    std::vector<AppAction> messages;
    std::vector<std::function<void()>> deferred;
    {
        std::lock_guard lock(mutex_);
        messages.swap(messages_);
        deferred.swap(deferred_);
    }
    for (const AppAction& message : messages)
        for (const AppActionHandler& handler : registry_.handlersOf(message.name))
            if (handler) handler(message.arguments);
    for (const auto& work : deferred)
        if (work) work();
}

std::vector<AppAction> AppActionQueue::pending() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void AppActionQueue::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    deferred_.clear();
}

}  // namespace web
