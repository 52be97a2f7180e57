import { act, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { EditMemberDialog } from '../admin/shared/EditMemberDialog';
import TeamsScreen from '../admin/teams/TeamsScreen';
import { BillingTaskDialog } from '../billing/tasks/BillingTaskDialog';
import { LiveRegion } from '../components/LiveRegion';
import { buttonByText, click, entry, type Mounted, mount, settle } from '../testing/render';
import { InvoiceView } from '../work/invoices/InvoiceView';
import type { InvoicesApi } from '../work/invoices/invoicesApi';
import { TimeEntryDialog } from '../work/tasks/TimeEntryDialog';

let m: Mounted;
let invoiceCalls: string[];
beforeEach(async () => {
  invoiceCalls = [];
  m = await mount({
    admin_list_teams: () => [{ id: 't3', name: 'beta', member_ids: [] }],
    admin_team_members: () => [],
    admin_remove_employee: () => null,
    admin_delete_team: () => null,
    // A delete answered 204: the process gives null.
    billing_request: () => null,
    work_request: () => null,
  });
});
afterEach(() => m.unmount());

const invoices = {
  get: async () => ({ invoice: { id: 'n', number: 'INV-1', status: 'draft', currency: 'USD', lines: [] }, to: {} }),
  submit: async () => void invoiceCalls.push('submit'),
  remove: async () => void invoiceCalls.push('remove'),
} as unknown as InvoicesApi;

const calls = (cmd: string, method?: string) =>
  m.fake.calls.filter((c) => c.cmd === cmd && (!method || c.args.method === method)).length;

type Use = {
  name: string;
  screen: ReactNode;
  opener: () => HTMLButtonElement | undefined;
  done: () => number;
  title: string;
  sentence: string;
  action: string;
  said: string;
  // The button that goes on: red only where something is deleted.
  tone?: 'primary';
};

const USES: Use[] = [
  {
    name: 'Remove member',
    screen: <EditMemberDialog businessId="biz" employee={entry()} onClose={() => {}} onDone={() => {}} />,
    opener: () => buttonByText(m.host, 'Remove'),
    done: () => calls('admin_remove_employee'),
    title: 'Remove Ann Lee?',
    sentence: 'Their account and everything already tracked are kept, but they will no longer show up in the roster or the reports.',
    action: 'Remove',
    said: 'Ann Lee removed.',
  },
  {
    name: 'Delete team',
    screen: <TeamsScreen businessId="biz" businessName="Acme" />,
    opener: () => m.host.querySelector<HTMLButtonElement>('[aria-label="Delete · beta"]') ?? undefined,
    done: () => calls('admin_delete_team'),
    title: 'Delete beta?',
    sentence: 'The team and its member assignments are deleted. The members and their tracked time stay.',
    action: 'Delete',
    said: 'Team deleted.',
  },
  {
    name: 'Delete task',
    screen: (
      <BillingTaskDialog
        businessId="biz"
        task={{ id: 't', title: 'Logo', project_id: null, project_name: '', assignee_id: null, assignee_name: '', logged_s: 0, status: 'open' }}
        projects={[]}
        members={[]}
        onClose={() => {}}
        onSaved={() => {}}
      />
    ),
    opener: () => buttonByText(m.host, 'Delete'),
    done: () => calls('billing_request', 'DELETE'),
    title: 'Delete this task?',
    sentence: 'The task is deleted from the workspace for everyone. This cannot be undone.',
    action: 'Delete',
    said: 'Task deleted.',
  },
  {
    name: 'Delete time entry',
    screen: (
      <TimeEntryDialog
        businessId="biz"
        openTasks={[]}
        entry={{ id: 'e', day: '2026-01-05', task_id: 't', task_title: 'Logo', duration_s: 3600 }}
        onClose={() => {}}
        onSaved={() => {}}
      />
    ),
    opener: () => buttonByText(m.host, 'Delete'),
    done: () => calls('work_request', 'DELETE'),
    title: 'Delete this time entry?',
    sentence: 'Its time no longer counts for the task. This cannot be undone.',
    action: 'Delete',
    said: 'Time entry deleted.',
  },
  {
    name: 'Submit invoice',
    screen: <InvoiceView api={invoices} id="n" onBack={() => {}} />,
    opener: () => buttonByText(m.host, 'Send to the owner'),
    done: () => invoiceCalls.filter((c) => c === 'submit').length,
    title: 'Submit this invoice?',
    sentence: 'It is sent to the workspace owner, and its lines can no longer change.',
    action: 'Submit',
    said: 'Invoice submitted.',
    tone: 'primary',
  },
  {
    name: 'Delete invoice draft',
    screen: <InvoiceView api={invoices} id="n" onBack={() => {}} />,
    opener: () => buttonByText(m.host, 'Delete'),
    done: () => invoiceCalls.filter((c) => c === 'remove').length,
    title: 'Delete this draft?',
    sentence: 'The draft is deleted and its time becomes unbilled again.',
    action: 'Delete',
    said: 'Draft deleted.',
  },
];

const confirmation = () => document.querySelector<HTMLElement>('.vm-confirm');
const pressEscape = () =>
  act(async () => {
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
  });
// Pressed as a person does: the focus is on the button first.
const press = async (button: HTMLElement | undefined) => {
  button?.focus();
  await click(button);
  await settle();
};

describe('the confirmation before a destructive step', () => {
  it.each(USES)('$name: says what happens, names its action, starts on Cancel, Escape cancels, says it is done', async (use) => {
    await m.render(
      <>
        <LiveRegion />
        {use.screen}
      </>,
    );
    await settle();
    const opener = use.opener()!;
    await press(opener);

    const dialog = confirmation()!;
    expect(dialog.getAttribute('role')).toBe('dialog');
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.getElementById(dialog.getAttribute('aria-labelledby')!)!.textContent).toBe(use.title);
    expect(document.getElementById(dialog.getAttribute('aria-describedby')!)!.textContent).toBe(use.sentence);
    expect([...dialog.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Cancel', use.action]);
    expect(buttonByText(dialog, use.action)!.className).toBe(`vemto-btn vemto-btn--${use.tone ?? 'danger'}`);
    expect(document.activeElement).toBe(buttonByText(dialog, 'Cancel'));

    await pressEscape();
    expect(confirmation()).toBeNull();
    expect(use.done()).toBe(0);
    expect(document.activeElement).toBe(opener);

    await press(opener);
    await press(buttonByText(confirmation()!, 'Cancel'));
    expect(use.done()).toBe(0);
    expect(document.activeElement).toBe(opener);

    await press(opener);
    await press(buttonByText(confirmation()!, use.action));
    expect(confirmation()).toBeNull();
    expect(use.done()).toBe(1);
    // Done is said where a screen reader hears it, and nothing says it failed.
    expect([...document.querySelectorAll('[role="status"]')].map((s) => s.textContent)).toContain(use.said);
    expect(document.querySelector('[role="alert"]')).toBeNull();
  });

  it('speaks the person\'s language', async () => {
    await act(async () => {
      await (await import('../i18n')).default.changeLanguage('ru');
    });
    await m.render(USES[0].screen);
    await press(buttonByText(m.host, 'Удалить'));
    expect([...confirmation()!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Отмена', 'Удалить']);
    expect(confirmation()!.querySelector('h2')!.textContent).toBe('Удалить Ann Lee?');
  });
});
