import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFocusRule } from './focusRule';

// A disabled control loses the focus to the page itself, as in the browser.
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the focus rule', () => {
  let remove: () => void;
  let button: HTMLButtonElement;
  let other: HTMLButtonElement;
  beforeEach(() => {
    document.body.innerHTML = '<main><h1>Settings</h1><p>…</p><button>Export as CSV</button><button>Other</button></main>';
    [button, other] = [...document.querySelectorAll('button')];
    remove = installFocusRule();
  });
  afterEach(() => {
    remove();
    document.body.innerHTML = '';
  });

  const busy = async () => {
    button.focus();
    button.blur();
    button.disabled = true;
    await settled();
  };

  it('gives the focus back to a control that was disabled while its work ran', async () => {
    await busy();
    expect(document.activeElement?.tagName).toBe('H1');
    button.disabled = false;
    await settled();
    expect(document.activeElement).toBe(button);
  });

  it('leaves the focus where the person moved it meanwhile', async () => {
    await busy();
    other.focus();
    button.disabled = false;
    await settled();
    expect(document.activeElement).toBe(other);
  });
});
