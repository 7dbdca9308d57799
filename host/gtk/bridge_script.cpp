#include "bridge_script.hpp"

namespace cashlark {

namespace {

const char* const kScript = R"JS((() => {
  'use strict';
  if (window.top !== window || location.protocol !== 'cashlark:' || location.host !== 'app') return;
  const key = '@KEY@';
  const handler = window.webkit.messageHandlers.cashlark;
  const post = handler.postMessage.bind(handler);

  // Every rejection reaches the page as a plain text, never as an Error object.
  const call = async (message) => {
    try {
      const value = await post({ ...message, key });
      return value === undefined ? null : value;
    } catch (error) {
      throw error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);
    }
  };

  const windowCall = (op) => () => call({ op: 'window.' + op });
  const currentWindow = Object.freeze({
    minimize: windowCall('minimize'),
    close: windowCall('close'),
    maximize: windowCall('maximize'),
    unmaximize: windowCall('unmaximize'),
    isMaximized: windowCall('isMaximized'),
    startDragging: windowCall('startDragging'),
  });

  const host = Object.freeze({
    core: Object.freeze({
      invoke: (name, args) => call({ op: 'invoke', name, args: args === undefined ? {} : args }),
    }),
    dialog: Object.freeze({
      open: (options) => call({ op: 'dialog.open', options: options ?? {} }),
      save: (options) => call({ op: 'dialog.save', options: options ?? {} }),
    }),
    shell: Object.freeze({ open: (url) => call({ op: 'shell.open', url }) }),
    window: Object.freeze({ getCurrentWindow: () => currentWindow }),
  });
  Object.defineProperty(window, '__HOST__', { value: host, enumerable: true });

  // Drag regions: only the element directly under the pointer counts, not its ancestors.
  window.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute('data-drag-region')) return;
    if (target.getAttribute('data-drag-region') === 'false') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.detail === 2) {
      currentWindow.isMaximized()
        .then((maximized) => (maximized ? currentWindow.unmaximize() : currentWindow.maximize()))
        .catch(() => {});
    } else if (event.detail === 1) {
      currentWindow.startDragging().catch(() => {});
    }
  }, true);

  // Links meant for a new window open in the desktop's browser, mail or phone program.
  window.addEventListener('click', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || link.getAttribute('target') !== '_blank') return;
    const address = link.href;
    if (!/^(https?:\/\/|mailto:|tel:)/.test(address)) return;
    event.preventDefault();
    host.shell.open(address).catch(() => {});
  }, true);
})();
)JS";

}  // namespace

std::string bridge_script(std::string_view key) {
  std::string script(kScript);
  script.replace(script.find("@KEY@"), 5, key);
  return script;
}

}  // namespace cashlark
