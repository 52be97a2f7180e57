import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../testing/mount';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import type { SessionView } from '../bridge/records';
import { sessionFixture, workspace } from '../testing/fixtures';
import { LoginScreen } from './LoginScreen';
import { WelcomeScreen } from './WelcomeScreen';
import { WorkspaceChooser } from './WorkspaceChooser';

const LOCKED_500 = 'backend returned 500 Internal Server Error: {"error":"Account locked after too many attempts"}';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;

async function render(node: React.ReactNode) {
  await act(async () => root.render(node));
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

async function type(input: HTMLInputElement, value: string) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

beforeEach(async () => {
  fake = installFakeBridge();
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
});

const $ = <T extends Element = HTMLElement>(selector: string) => host.querySelector<T & HTMLElement>(selector);

describe('LoginScreen', () => {
  it('sends the trimmed identifier and the password as typed, once per running sign-in', async () => {
    const answer = deferred<SessionView>();
    fake.handlers.login = () => answer.promise;
    const onLoggedIn = vi.fn();
    await render(<LoginScreen onLoggedIn={onLoggedIn} />);
    expect(document.activeElement).toBe($('input[name="identifier"]'));
    await type($<HTMLInputElement>('input[name="identifier"]')!, '  ana@example.com \t');
    await type($<HTMLInputElement>('input[name="password"]')!, ' pa ss ');
    const form = $<HTMLFormElement>('form')!;
    await act(async () => {
      form.requestSubmit();
      form.requestSubmit();
    });
    expect(fake.count('login')).toBe(1);
    expect(fake.calls.find((c) => c.cmd === 'login')!.args).toEqual({
      email: 'ana@example.com',
      password: ' pa ss ',
      businessId: null,
    });
    expect($<HTMLButtonElement>('.auth-btn')!.disabled).toBe(true);
    expect($('.auth-btn')!.textContent).toBe('Signing in…');
    const session = sessionFixture([workspace('b1', 'team', 'owner')]);
    await act(async () => answer.resolve(session));
    expect(onLoggedIn).toHaveBeenCalledWith(session);
  });

  it('shows a refusal in words with the service\'s own as text, keeps what was typed, and tries again', async () => {
    const refusal = 'rejected: backend returned 403 Forbidden: {"error":"<b>bad</b> credentials"}';
    fake.handlers.login = () => Promise.reject(refusal);
    const onBack = vi.fn();
    await render(<LoginScreen onLoggedIn={vi.fn()} onBack={onBack} />);
    await type($<HTMLInputElement>('input[name="identifier"]')!, 'ana');
    await type($<HTMLInputElement>('input[name="password"]')!, 'secret');
    await act(async () => $<HTMLFormElement>('form')!.requestSubmit());
    expect($('.auth-err .failure-notice__detail')!.textContent).toBe('Details: <b>bad</b> credentials');
    expect($('.auth-err b')).toBeNull();
    expect($<HTMLInputElement>('input[name="identifier"]')!.value).toBe('ana');
    expect($<HTMLInputElement>('input[name="password"]')!.value).toBe('secret');

    fake.handlers.login = () => sessionFixture([]);
    await act(async () => $<HTMLFormElement>('form')!.requestSubmit());
    expect(fake.count('login')).toBe(2);
    expect($('.auth-err')).toBeNull();
    await act(async () => $('.welcome-back')!.click());
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  // A refusal of the account ties the password field to our sentence; only wrong credentials mark it.
  it.each([
    ['refused credentials', 'rejected: backend returned 401 Unauthorized', true, true],
    ['a locked account', LOCKED_500, true, false],
    ['too many tries', 'backend returned 429 Too Many Requests', true, false],
    ['a refusal', 'rejected: backend returned 403 Forbidden', true, false],
    ['an unreachable service', 'network error: connection refused', false, false],
    ['a fault of the service', 'backend returned 502 Bad Gateway', false, false],
  ])('after %s the password field is tied to the message', async (_case, failure, tied, marked) => {
    fake.handlers.login = () => Promise.reject(failure);
    await render(<LoginScreen onLoggedIn={vi.fn()} />);
    await type($<HTMLInputElement>('input[name="password"]')!, 'secret');
    await act(async () => $<HTMLFormElement>('form')!.requestSubmit());
    const password = $<HTMLInputElement>('input[name="password"]')!;
    expect(password.getAttribute('aria-invalid')).toBe(marked ? 'true' : null);
    const described = password.getAttribute('aria-describedby');
    const sentence = $('.auth-err__text > span')!.textContent;
    expect(described ? document.getElementById(described)?.textContent : null).toBe(tied ? sentence : null);
  });
});

describe('WelcomeScreen', () => {
  it('saves "Just me" once at a time and shows the save failure until a retry succeeds', async () => {
    let pending = deferred<boolean>();
    const onUseLocally = vi.fn(() => pending.promise);
    const onSignIn = vi.fn();
    await render(<WelcomeScreen onUseLocally={onUseLocally} onSignIn={onSignIn} />);
    const [local, account] = [...host.querySelectorAll<HTMLButtonElement>('.persona-card')];
    await act(async () => {
      local.click();
      local.click();
    });
    expect(onUseLocally).toHaveBeenCalledTimes(1);
    expect(local.disabled && account.disabled).toBe(true);
    await act(async () => pending.resolve(false));
    expect($('[role="alert"]')!.textContent).toBe('Local settings could not be saved. Try again.');
    expect(local.disabled).toBe(false);

    pending = deferred<boolean>();
    await act(async () => local.click());
    expect($('[role="alert"]')).toBeNull();
    await act(async () => pending.resolve(true));
    expect($('[role="alert"]')).toBeNull();
    await act(async () => account.click());
    expect(onSignIn).toHaveBeenCalledTimes(1);
  });
});

describe('WorkspaceChooser', () => {
  const chooser = (session: SessionView, extra: Partial<React.ComponentProps<typeof WorkspaceChooser>> = {}) => (
    <WorkspaceChooser
      session={session}
      onSelect={vi.fn(async () => undefined)}
      onSignOut={vi.fn()}
      signOutPending={false}
      signOutError=""
      {...extra}
    />
  );

  it('refreshes an empty list at once; a failed refresh shows the notice whose button works', async () => {
    fake.handlers.refresh_capture_workspaces = () => Promise.reject('network error: refused');
    await render(chooser(sessionFixture([], null)));
    expect(fake.count('refresh_capture_workspaces')).toBe(1);
    expect(host.textContent).toContain('No tracking workspace is available.');

    fake.handlers.refresh_capture_workspaces = () => [workspace('b2', 'family', 'employee')];
    await act(async () => $('.auth-form .auth-btn')!.click());
    expect(fake.count('refresh_capture_workspaces')).toBe(2);
    expect([...host.querySelectorAll('option')].map((o) => o.textContent)).toEqual([
      'Select a workspace',
      'Workspace b2',
    ]);
  });

  it('uses the session list without a refresh and shows the sign-out state', async () => {
    const onSignOut = vi.fn();
    await render(
      chooser(sessionFixture([workspace('b1', 'team', 'owner')], null), {
        onSignOut,
        signOutPending: true,
        signOutError: 'Sign-out could not be saved.',
      }),
    );
    expect(fake.count('refresh_capture_workspaces')).toBe(0);
    expect($('select')).not.toBeNull();
    expect($('.login-error')!.textContent).toBe('Sign-out could not be saved.');
    expect($<HTMLButtonElement>('.account-link')!.disabled).toBe(true);
  });
});
