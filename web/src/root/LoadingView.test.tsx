import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it } from 'vitest';
import '../i18n';
import { LoadingView } from './LoadingView';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => {
  document.body.innerHTML = '';
});

it('the loading view is one still line from the English table, without a spinner', async () => {
  const host = document.body.appendChild(document.createElement('div'));
  const root = createRoot(host);
  await act(async () => root.render(<LoadingView />));
  expect(host.querySelector('.login [role="status"].muted')?.textContent).toBe('Loading…');
  expect(host.querySelector('[class*="spinner"]')).toBeNull();
  act(() => root.unmount());
});
