// Shared set-up of the administration browser tests: a signed-in workspace owner whose
// businesses, people, teams and reports live in an AdminModel behind the fake service.
import { AdminModel } from './support/admin_model.mjs';
import { withApp } from './support/harness.mjs';
import { USER_ID } from './support/profile.mjs';

export { AdminModel, USER_ID };
export const ACME = '2f0c1e5a-6b7d-4c8e-9f10-a1b2c3d4e5f6';
export const BETA = '2f0c1e5a-6b7d-4c8e-9f10-a1b2c3d4e5f7';

const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };

// `seed(model)` fills the model before the application starts.
export function withAdmin(options, seed, body) {
  const model = new AdminModel();
  seed(model);
  const first = model.businesses[0];
  return withApp(
    {
      settings: done,
      session: {
        business_id: first.id,
        workspaces: model.businesses.map((b) => ({ id: b.id, name: b.name, kind: 'family', role: 'owner' })),
      },
      ...options,
      prepare: async (h) => {
        await model.install(h.service);
        await options.prepare?.(h);
      },
    },
    (h) => body(h, model),
  );
}

export async function openScreen(h, label) {
  await h.page.locator('.nav-group--admin').waitFor();
  await h.page.locator('.nav-group--admin .nav-item', { hasText: label }).click();
}

export const now = () => Math.floor(Date.now() / 1000);

// Acme Studio with its owner (the signed-in user) and `people` more, named as given.
export const acmeWith = (...people) => (model) =>
  model.addBusiness('Acme Studio', {
    id: ACME,
    roster: [
      { id: USER_ID, display_name: 'Olivia Owner', role: 'owner', email: 'owner@example.com', last_seen: now() },
      ...people.map((display_name, i) => ({ display_name, username: display_name.split(' ')[0].toLowerCase(), last_seen: now() - 60 * (i + 1) })),
    ],
  });

// Waits until the page has handled everything the process answered so far.
export async function pageSettled(h) {
  await h.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Polls `probe` until it returns a truthy value; fails after `timeoutMs`.
export async function waitUntil(probe, what, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Waits until every call of `cmd` the page made so far was answered and handled.
export async function callsAnswered(h, cmd) {
  await waitUntil(() => h.bridge.callsOf(cmd).every((c) => c.done), `answers to ${cmd}`);
  await pageSettled(h);
}
