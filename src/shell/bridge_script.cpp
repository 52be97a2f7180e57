#include "shell/bridge_script.h"

namespace shell {
namespace {

// The secret lives only in this closure: frames that did not get the script cannot post calls.
// The reply key too, so that page script cannot pass anything off as an answer.
constexpr const char* kScript = R"JS((() => {
  const secret = "@SECRET@";
  const replyKey = "@REPLY_KEY@";
  const parse = JSON.parse;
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
  const settle = (id, ok, value) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    ok ? call.resolve(value) : call.reject(value);
  };
  // Chunks of large answers by call id, joined as they come. Strings and a prototype-less object
  // only: no method that page script could replace ever sees a chunk.
  const partial = Object.create(null);
  // Each message is one array, read by index (destructuring would go through an iterator that
  // page script can replace, and see the key). Scripts of the shapes
  // `window.__ORVALUNE_NATIVE__.reply([key, id, ok, value]);` and `.part([key, id, "text"]);`
  // are read by WebKit's JSON parser instead of compiled (a year of dashboard rows would take the
  // web process minutes), as long as developer extras are off. They return nothing, so no value
  // travels back to the process.
  const native = {
    reply(m) {
      if (m?.[0] === replyKey) settle(m[1], m[2], m[3]);
    },
    part(m) {
      if (m?.[0] === replyKey) partial[m[1]] = (partial[m[1]] ?? "") + m[2];
    },
    // The last chunk: the answer's JSON text is whole and is parsed once.
    end(m) {
      if (m?.[0] !== replyKey) return;
      const text = (partial[m[1]] ?? "") + m[3];
      delete partial[m[1]];
      let value;
      try { value = parse(text); } catch (e) { settle(m[1], false, String(e)); return; }
      settle(m[1], m[2], value);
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

std::string bridge_script(const std::string& secret, const std::string& reply_key) {
  std::string script = kScript;
  script.replace(script.find("@SECRET@"), 8, secret);
  script.replace(script.find("@REPLY_KEY@"), 11, reply_key);
  return script;
}

}  // namespace shell
