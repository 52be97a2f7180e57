#include "shell/bridge_script.h"

namespace shell {
namespace {

// The secret lives only in this closure: frames that did not get the script cannot post calls.
constexpr const char* kScript = R"JS((() => {
  const secret = "@SECRET@";
  const channel = window.webkit.messageHandlers.orvalune;
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;
  const send = (cmd, args) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    channel.postMessage(JSON.stringify({ secret, id, cmd, args: args ?? {} }));
  });
  const listen = async (event, handler) => {
    const id = await send("plugin:event|listen", { event });
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return async () => {
      listeners.get(event)?.delete(id);
      await send("plugin:event|unlisten", { event, eventId: id });
    };
  };
  const native = {
    // Called as `window.__ORVALUNE_NATIVE__.reply([id, ok, value]);`: WebKit reads a script of
    // that shape with its JSON parser instead of compiling it (a year of dashboard rows would take
    // the web process minutes), as long as developer extras are off. It returns nothing, so no
    // value travels back to the process.
    reply([id, ok, value]) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      ok ? call.resolve(value) : call.reject(value);
    },
    event(name, payload) {
      for (const handler of (listeners.get(name)?.values() ?? [])) {
        try { handler({ event: name, payload }); } catch (e) { console.error(e); }
      }
    },
  };
  // Links meant for a new window (or opened with Ctrl or Shift) go to the default application.
  document.addEventListener("click", (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const link = e.target instanceof Element ? e.target.closest("a[href]") : null;
    if (!link) return;
    const target = link.target || document.querySelector("base[target]")?.target || "";
    if (target !== "_blank" && !e.ctrlKey && !e.shiftKey) return;
    const url = new URL(link.href, document.baseURI);
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    e.preventDefault();
    send("plugin:opener|open_url", { url: url.href }).catch((err) => console.error(err));
  });
  Object.defineProperty(window, "__ORVALUNE__", { value: Object.freeze({ invoke: send, listen }) });
  Object.defineProperty(window, "__ORVALUNE_NATIVE__", { value: Object.freeze(native) });
})();)JS";

}  // namespace

std::string bridge_script(const std::string& secret) {
  std::string script = kScript;
  script.replace(script.find("@SECRET@"), 8, secret);
  return script;
}

}  // namespace shell
