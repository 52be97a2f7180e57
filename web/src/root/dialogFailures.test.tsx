import { act, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EditMemberDialog } from '../admin/shared/EditMemberDialog';
import { entry, type Mounted, mount, settle, type } from '../testing/render';
import { task } from '../work/fakeWork';
import { NewTaskDialog } from '../work/tasks/NewTaskDialog';
import { TimeEntryDialog } from '../work/tasks/TimeEntryDialog';
import { installFocusRule } from '../components/focusRule';

const TIMEOUT = 'backend returned 500 Internal Server Error: {"error": "upstream timeout"}';
const LOCKED = 'backend returned 500 Internal Server Error: {"error":"database is locked"}';

let m: Mounted;
let removeFocusRule: () => void;
beforeEach(async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  m = await mount({
    admin_update_employee: () => Promise.reject(TIMEOUT),
    work_request: () => Promise.reject(LOCKED),
  });
  removeFocusRule = installFocusRule();
});
afterEach(() => {
  removeFocusRule();
  m.unmount();
  vi.restoreAllMocks();
});

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!;

describe('a failed save in a dialog', () => {
  it.each<[string, ReactNode, () => Promise<void>, string, string]>([
    [
      'Edit member',
      <EditMemberDialog businessId="biz" employee={entry()} onClose={() => {}} onDone={() => {}} />,
      async () => {},
      'The member was not saved: the service did not answer. Try again.',
      'Details: upstream timeout',
    ],
    [
      'New task',
      <NewTaskDialog businessId="biz" projects={[]} onClose={() => {}} onSaved={() => {}} />,
      () => type(dialog().querySelector('input')!, 'Logo'),
      'The task was not saved: the service had a problem. Try again in a moment.',
      'Details: database is locked',
    ],
    [
      'Log time',
      <TimeEntryDialog businessId="biz" openTasks={[task('t-1')]} entry={null} onClose={() => {}} onSaved={() => {}} />,
      () => type(dialog().querySelector<HTMLInputElement>('input[placeholder]')!, '1h'),
      'The time entry was not saved: the service had a problem. Try again in a moment.',
      'Details: database is locked',
    ],
  ])('%s: says it in our words and takes the focus to the message', async (_, screen, fill, sentence, detail) => {
    await m.render(screen);
    await settle();
    await fill();
    const save = dialog().querySelector<HTMLButtonElement>('button[type="submit"]')!;
    save.focus();
    await act(async () => save.click());
    await settle();
    await settle();
    const alert = dialog().querySelector<HTMLElement>('[role="alert"]')!;
    expect([...alert.children].map((c) => c.textContent)).toEqual([sentence, detail]);
    expect(document.activeElement).toBe(alert);
  });
});
