import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../testing/mount';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import { localDay, mondayOf } from './dates';
import { type WorkFake, serveWork, task } from './fakeWork';
import InvoicesScreen from './invoices/InvoicesScreen';
import TasksScreen from './tasks/TasksScreen';
import { type TaskTimer, useTaskTimer } from './timer/useTaskTimer';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;
let work: WorkFake;

function Tasks() {
  const tt = useTaskTimer({ identity: 'ana', enabled: true, businessId: 'b-1', userId: 'u-1' });
  return <TasksScreen tt={tt} />;
}
function Invoices({ compact = false }: { compact?: boolean }) {
  const tt: TaskTimer = useTaskTimer({ identity: 'ana', enabled: true, businessId: 'b-1', userId: 'u-1' });
  return <InvoicesScreen tt={tt} compact={compact} />;
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });
const render = async (node: React.ReactNode) => {
  await act(async () => root.render(node));
  await settle();
};
const texts = (selector: string) => [...host.querySelectorAll(selector)].map((n) => n.textContent);
const button = (text: string) =>
  [...host.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === text)!;
const click = async (el: HTMLElement) => {
  await act(async () => el.click());
  await settle();
};
const type = async (el: HTMLInputElement | HTMLSelectElement, value: string) => {
  const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  await act(async () => {
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(el, value);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
  await settle();
};
const requests = (method: string, path: string) => work.requests.filter((r) => r.method === method && r.path === path);

beforeEach(async () => {
  localStorage.clear();
  fake = installFakeBridge({
    check_timer_start_permissions: () => ({ blockers: [], started_at_ms: null }),
    start_task_capture: () => ({ blockers: [], started_at_ms: Date.now() }),
  });
  work = serveWork(fake, {
    tasks: [
      task('t-1', { title: 'Homepage', logged_s: 5400 }),
      task('t-2', { title: 'Logo', assignee_id: 'u-2', assignee_name: 'Bo', created_by: 'u-2', project_name: '' }),
      task('t-3', { title: 'Old', status: 'done' }),
    ],
    projects: [{ id: 'p-1', name: 'Web' }],
  });
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
  vi.restoreAllMocks();
});

describe('TasksScreen', () => {
  it('lists my tasks, team tasks on demand, and the week with its totals', async () => {
    work.entries = [
      { id: 'e-1', day: localDay(), task_id: 't-1', task_title: 'Homepage', project_name: 'Web', note: 'copy', source: 'timer', duration_s: 3600, invoice_id: null },
      { id: 'e-2', day: mondayOf() === localDay() ? '2000-01-01' : mondayOf(), task_id: 't-1', task_title: 'Homepage', duration_s: 1800, invoice_id: 'inv-1' },
    ];
    await render(<Tasks />);
    expect(host.querySelector('.vm-task-head .muted')!.textContent).toBe('Today 1h · This week 1h 30m');
    expect(texts('tr[data-task] td:first-child')).toEqual(['Homepage']);
    await act(async () => host.querySelector<HTMLInputElement>('.vm-task-check input')!.click());
    expect(texts('tr[data-task] td:first-child')).toEqual(['Homepage', 'LogoBo']);
    expect(texts('tr[data-task="t-2"] .vm-task-actions button')).toEqual([' Start']);
    expect(texts('tr[data-entry="e-1"] .vm-task-sub')).toEqual(['Web · copy · timer']);
    expect(host.querySelector('tr[data-entry="e-2"] .pill-success')!.textContent).toBe('Billed');
    expect(host.querySelector('tr[data-entry="e-2"] .vm-task-actions')).toBeNull();
  });

  it('a created task becomes the timer card choice; a blank title is refused', async () => {
    await render(<Tasks />);
    await click(button('New task'));
    await click(button('Create'));
    expect(host.querySelector('.vemto-dlg .auth-err')!.textContent).toBe('Give the task a title.');
    const inner = fake.handlers.work_request!;
    fake.handlers.work_request = (args) => {
      if (args.method === 'POST' && args.path === '/v1/work/tasks') {
        work.ctx.tasks.push(task('t-9', { title: (args.body as { title: string }).title }));
        return { id: 't-9' };
      }
      return inner(args);
    };
    await type(host.querySelector<HTMLInputElement>('.vemto-dlg input')!, '  Pricing ');
    await click(button('Create'));
    expect(host.querySelector('.vemto-dlg')).toBeNull();
    expect(host.querySelector<HTMLSelectElement>('.vm-timer select')!.value).toBe('t-9');
    expect(fake.calls.find((c) => c.args.path === '/v1/work/tasks')!.args.body).toEqual({ project_id: 'p-1', title: '  Pricing ' });
  });

  it('logs time by hand and keeps the dialog with its input on failure', async () => {
    await render(<Tasks />);
    await click(button('Log time'));
    await type(host.querySelectorAll<HTMLInputElement>('.vemto-dlg input')[1], '2h');
    work.fail.set('POST entries', ['network error: refused']);
    await click(button('Save'));
    expect(host.querySelector('.vemto-dlg .auth-err')!.textContent).toBe(
      'The time entry was not saved: the service could not be reached. Check your connection and try again.',
    );
    expect(host.querySelectorAll<HTMLInputElement>('.vemto-dlg input')[1].value).toBe('2h');
    await click(button('Save'));
    expect(host.querySelector('.vemto-dlg')).toBeNull();
    expect(requests('POST', 'entries').at(-1)!.body).toEqual({ task_id: 't-1', day: localDay(), duration_s: 7200, note: '' });
  });

  it('Done marks the task on the service; offline without context shows only the offline card', async () => {
    await render(<Tasks />);
    await click(button('Done'));
    expect(requests('PUT', 'tasks/t-1')[0].body).toEqual({ project_id: 'p-1', title: 'Homepage', status: 'done' });
    act(() => root.unmount());
    localStorage.clear();
    root = createRoot(host);
    work.fail.set('GET context', ['network error: a', 'network error: b']);
    await render(<Tasks />);
    expect(host.textContent).toBe("Can't reach the server. Check your connection and try again.");
  });
});

describe('the work screens', () => {
  it('send every request to the workspace the task timer was given', async () => {
    work.ctx.business_id = 'b-2';
    function Both() {
      const tt = useTaskTimer({ identity: 'ana', enabled: true, businessId: 'b-2', userId: 'u-1' });
      return (
        <>
          <TasksScreen tt={tt} />
          <InvoicesScreen tt={tt} />
        </>
      );
    }
    await render(<Both />);
    await click(button('New task'));
    await type(host.querySelector<HTMLInputElement>('.vemto-dlg input')!, 'Pricing');
    await click(button('Create'));
    await click(button('Log time'));
    await type(host.querySelectorAll<HTMLInputElement>('.vemto-dlg input')[1], '1h');
    await click(button('Save'));
    const sent = work.requests.map((r) => `${r.method} ${r.path} ${r.query.business_id}`);
    expect(sent).toEqual(expect.arrayContaining(['POST tasks b-2', 'POST entries b-2', 'GET invoices b-2']));
    expect(work.requests.every((r) => r.query.business_id === 'b-2')).toBe(true);
  });
});

describe('InvoicesScreen', () => {
  const invoice = (id: string, patch: Record<string, unknown>) => ({
    id,
    number: `INV-${id}`,
    period_from: '2026-11-01',
    period_to: '2026-11-30',
    due_date: '2999-01-01',
    total_cents: 10_000,
    currency: 'USD',
    status: 'sent',
    paid_at: null,
    ...patch,
  });

  function serveInvoices(list: unknown[]) {
    const inner = fake.handlers.work_request!;
    fake.handlers.work_request = (args) => {
      const path = String(args.path);
      if (args.method === 'GET' && path === '/v1/work/invoices') return { invoices: list };
      return inner(args);
    };
  }

  it('sums each state per currency and marks overdue invoices', async () => {
    work.ctx.billing = { business_name: 'Acme', currency: 'EUR', rate_cents: 4550, rate_currency: '' };
    serveInvoices([
      invoice('a', {}),
      invoice('b', { currency: 'EUR', total_cents: 2550, due_date: '2000-01-01' }),
      invoice('c', { status: 'paid', paid_at: `${localDay()}T10:00:00Z` }),
      invoice('d', { status: 'paid', paid_at: '2000-01-31T10:00:00Z' }),
      invoice('e', { status: 'draft', due_date: '2000-01-01' }),
    ]);
    await render(<Invoices />);
    expect(texts('.vemto-stat__value')).toEqual(['€45.50', '$100.00 · €25.50', '$100.00', '1']);
    expect(texts('.vemto-stat__sub')).toEqual(['per hour', '2 invoices', 'this month', '$100.00']);
    expect(texts('tr[data-invoice] .pill')).toEqual(['Sent', 'Overdue', 'Paid', 'Paid', 'Draft']);
    expect(host.querySelector('.vm-task-notice')).toBeNull();
    expect(host.querySelector('h2.vm-adminboard__title')?.textContent).toBe('Invoices');
  });

  it('leaves its title to the header in the compact navigation', async () => {
    serveInvoices([invoice('a', {})]);
    await render(<Invoices compact />);
    expect(host.querySelector('.vm-adminboard__title')).toBeNull();
    expect(texts('.vemto-stat__sub')).toContain('1 invoice');
  });

  it('without invoices or a rate shows the zero of the default currency and the notice', async () => {
    work.ctx.billing = { business_name: 'Acme', rate_cents: null };
    serveInvoices([]);
    await render(<Invoices />);
    expect(texts('.vemto-stat__value')).toEqual(['—', 'UZS 0.00', 'UZS 0.00', '0'].map((v) => v.replace(/ /g, '\u00a0')));
    expect(host.querySelector('.vm-task-notice')!.textContent).toContain("hasn't set your hourly rate");
    expect(host.textContent).toContain('No invoices yet.');
  });

  it('drops a stale preview, creates a draft, views it, and sends it', async () => {
    work.ctx.billing = { business_name: 'Acme', currency: 'USD', rate_cents: 5000 };
    const list: unknown[] = [];
    serveInvoices(list);
    const previews: { body: Record<string, unknown>; answer: (v: unknown) => void }[] = [];
    let doc = invoice('n', { status: 'draft', issue_date: localDay(), lines: [], subtotal_cents: 0, tax_bp: 750, tax_cents: 0, notes: 'Thanks\nBye', user_name: 'Ana', user_details: 'Street 1\nCity' });
    const inner = fake.handlers.work_request!;
    fake.handlers.work_request = (args) => {
      const path = String(args.path);
      if (path === '/v1/work/invoices/preview') {
        return new Promise((answer) => previews.push({ body: args.body as Record<string, unknown>, answer }));
      }
      if (args.method === 'POST' && path === '/v1/work/invoices') {
        list.push(doc);
        return { id: 'n' };
      }
      if (path === '/v1/work/invoices/n' && args.method === 'GET') return { invoice: doc, to: { business_name: 'Acme', billing_details: 'Tax 1\nBank 2' } };
      if (path === '/v1/work/invoices/n' && args.method === 'PATCH') {
        doc = { ...doc, status: 'sent' };
        return {};
      }
      return inner(args);
    };
    await render(<Invoices />);
    await click(button('New invoice'));
    expect(previews.map((p) => p.body.tax_bp)).toEqual([0]);
    const tax = [...host.querySelectorAll<HTMLInputElement>('.vemto-dlg input')].find((i) => i.placeholder === '0')!;
    await type(tax, '7,5');
    expect(previews.map((p) => p.body.tax_bp)).toEqual([0, 750]);
    const line = { description: 'Homepage', seconds: 5400, rate_cents: 5000, amount_cents: 7500 };
    await act(async () => previews[1].answer({ lines: [line], seconds: 5400, total_cents: 8063, currency: 'USD', available_currencies: ['USD'], missing_rates: [] }));
    await act(async () => previews[0].answer({ lines: [], seconds: 0, total_cents: 0, currency: 'USD' }));
    await settle();
    expect(host.textContent).not.toContain('No unbilled time');
    expect(texts('.vemto-dlg tbody tr:last-child td')).toEqual(['Total due', '1:30', '$80.63']);
    await type(tax, '100.5');
    expect(previews).toHaveLength(2);
    expect(button('Create draft').disabled).toBe(true);
    await type(tax, '7.5');
    await click(button('Create draft'));
    expect(fake.calls.filter((c) => c.args.path === '/v1/work/invoices' && c.args.method === 'POST')[0].args.body).toMatchObject({ tax_bp: 750, currency: 'USD' });
    expect(host.querySelector('h2')!.textContent).toBe('INV-n');
    expect(texts('.vm-invoice__addr')).toEqual(['Ana\nStreet 1\nCity', 'Acme\nTax 1\nBank 2']);
    expect(host.textContent).toContain('Tax (7.5%)');
    await click(button('Send to the owner'));
    await click([...document.querySelectorAll<HTMLButtonElement>('.vm-confirm button')].find((b) => b.textContent === 'Submit')!);
    expect(button('Send to the owner')).toBeUndefined();
  });
});
