// An owner signed in to a team workspace whose billing API is the in-memory model.
import { withApp } from './harness.mjs';
import { BillingModel } from './billing_model.mjs';
import { USER_ID } from './profile.mjs';

export const BIZ = '9c4e8a10-5d2b-4f6e-8a7c-1b2d3e4f5a60';
export const OTHER_BIZ = '9c4e8a10-5d2b-4f6e-8a7c-1b2d3e4f5a61';
export const OWNER = USER_ID;
export const timeout = 120_000;

const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };

// Runs `body(h, model)` with the model seeded by `seed(model.business(BIZ))`.
export function withBilling(seed, body, options = {}) {
  const model = new BillingModel();
  seed(model.business(BIZ));
  return withApp(
    {
      settings: done,
      session: { business_id: BIZ, workspaces: [{ id: BIZ, name: 'Acme', kind: 'team', role: 'owner' }] },
      ...options,
      prepare: async (h) => {
        const businesses = [{ id: BIZ, name: 'Acme', kind: 'team' }, ...(options.moreBusinesses ?? [])];
        await h.service.json('GET', '/v1/businesses/mine', 200, { businesses });
        await model.install(h.service);
        await options.prepare?.(h, model);
      },
    },
    (h) => body(h, model),
  );
}

export async function openScreen(h, label) {
  await h.page.locator('.nav-group--admin').waitFor();
  await h.page.locator('.nav-group--admin .nav-item', { hasText: new RegExp(`^${label}$`) }).click();
  await h.page.locator('.vm-billing').waitFor();
}

export const member = (id, name, role = 'employee') => ({ id, name, login: `${id}@acme.test`, role });
// A billable, open project without rates or access limits, as the service stores one.
export const project = (id, name, patch = {}) => ({
  id,
  name,
  billable: true,
  rate_cents: null,
  rate_overrides_members: false,
  archived: false,
  restricted: false,
  member_ids: [],
  ...patch,
});

export const utcToday = () => new Date().toISOString().slice(0, 10);
export const utcDayOffset = (days) => new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);

// The rows of the table card whose head reads `title`, cell texts per row.
export async function tableRows(h, scope = h.page) {
  return scope.locator('tbody tr').evaluateAll((rows) =>
    rows.map((row) => [...row.querySelectorAll('td')].map((td) => td.innerText.trim())),
  );
}

export const dialog = (h) => h.page.locator('.vemto-dlg');

export async function switchBusiness(h, name) {
  await h.page.locator('.vm-adshell__btn').click();
  await h.page.getByRole('menuitemradio', { name }).click();
}

// Resolves once the page has had the answer to its billing request for `path` (of `business`).
export async function answered(h, path, business = undefined, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  const done = () =>
    h.bridge
      .callsOf('billing_request')
      .some((c) => c.args.path === path && (!business || c.args.businessId === business) && c.done);
  while (!done()) {
    if (Date.now() > deadline) throw new Error(`no answer to ${path}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  // One more frame so React has applied (or dropped) it.
  await h.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}
