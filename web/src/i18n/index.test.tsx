import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n, { currentLanguage, pickLanguage, selectedLanguage, useLocaleReporting } from '.';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const invoke = vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>();

beforeEach(async () => {
  invoke.mockReset().mockResolvedValue(null);
  window.__ORVALUNE__ = { invoke, listen: vi.fn() };
  await i18n.changeLanguage('en');
});

afterEach(() => {
  delete window.__ORVALUNE__;
});

function setLocaleCalls(): unknown[] {
  return invoke.mock.calls.filter(([cmd]) => cmd === 'set_locale').map(([, args]) => args);
}

describe('pickLanguage', () => {
  it('switches, stores the code and tells the process', async () => {
    await pickLanguage('fr');
    expect(i18n.language).toBe('fr');
    expect(localStorage.getItem('locale')).toBe('fr');
    expect(setLocaleCalls()).toEqual([{ locale: 'fr' }]);
  });

  it('marks the resolved language in the pickers', async () => {
    await pickLanguage('zh-TW');
    expect(selectedLanguage()).toBe('zh');
    await pickLanguage('pt-BR');
    expect(selectedLanguage()).toBe('en');
  });

  it('keeps the new language when the process refuses it', async () => {
    invoke.mockRejectedValue('settings.json: Permission denied');
    await pickLanguage('es');
    await Promise.resolve();
    expect(i18n.language).toBe('es');
  });
});

describe('useLocaleReporting', () => {
  function Reporter() {
    useLocaleReporting();
    return null;
  }

  it('reports the language at mount and after each change', async () => {
    const root = createRoot(document.body.appendChild(document.createElement('div')));
    await act(async () => root.render(<Reporter />));
    expect(setLocaleCalls()).toEqual([{ locale: 'en' }]);
    await act(async () => {
      await i18n.changeLanguage('en-GB');
    });
    expect(setLocaleCalls()).toEqual([{ locale: 'en' }]);
    await act(async () => {
      await i18n.changeLanguage('ru-RU');
    });
    expect(setLocaleCalls()).toEqual([{ locale: 'en' }, { locale: 'ru' }]);
    expect(currentLanguage()).toBe('ru');
    act(() => root.unmount());
  });
});
