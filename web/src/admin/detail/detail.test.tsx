import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { buttonByText, click, entry, type Mounted, mount, settle, type } from '../../testing/render';
import { EmployeeDetailView } from './EmployeeDetailView';

let m: Mounted;
beforeEach(async () => {
  m = await mount();
});
afterEach(() => m.unmount());

type Pending = { args: Record<string, unknown>; resolve: (v: unknown) => void; reject: (e: unknown) => void };

// Answers held until the test releases them, per command.
function holdReports() {
  const pending: Record<string, Pending[]> = {};
  const hold = <T,>(cmd: string, args: Record<string, unknown>) =>
    new Promise<T>((resolve, reject) => (pending[cmd] ??= []).push({ args, resolve: resolve as Pending['resolve'], reject }));
  for (const cmd of ['admin_employee_activity', 'admin_employee_keystrokes', 'admin_employee_browser', 'admin_employee_screenshots']) {
    pending[cmd] = [];
  }
  m.fake.handlers.admin_employee_activity = (args) => hold('admin_employee_activity', args);
  m.fake.handlers.admin_employee_keystrokes = (args) => hold('admin_employee_keystrokes', args);
  m.fake.handlers.admin_employee_browser = (args) => hold('admin_employee_browser', args);
  m.fake.handlers.admin_employee_screenshots = (args) => hold('admin_employee_screenshots', args);
  return pending;
}

const answer = (p: Record<string, Pending[]>, i: number, apps: string, keys: number[], shots = 0) =>
  act(async () => {
    p.admin_employee_activity![i]!.resolve({ samples: [], breakdown: [{ app_name: apps, duration_s: 3600 }] });
    p.admin_employee_keystrokes![i]!.resolve(keys.map((count, k) => ({ ts_bucket: 1_700_000_000 + k * 900, count })));
    p.admin_employee_browser![i]!.resolve([]);
    p.admin_employee_screenshots![i]!.resolve({
      screenshots: Array.from({ length: shots }, (_, k) => ({ client_uuid: `s${i}-${k}`, ts: 1_700_000_000 + k, byte_size: 1, width: 1, height: 1, display_id: 0 })),
      limit: 50,
      offset: 0,
    });
  });

const tiles = () => [...m.host.querySelectorAll('.vemto-stat__value')].map((v) => v.textContent);
const dateInput = (name: string) => m.host.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;

describe('EmployeeDetailView', () => {
  it('loads the four reports for today and applies only the newest load', async () => {
    const p = holdReports();
    await m.render(<EmployeeDetailView businessId="biz" employee={entry({ id: 'e1' })} onBack={() => {}} />);
    const period = p.admin_employee_activity![0]!.args.period as Record<string, unknown>;
    expect(period.from_date).toBe(period.to_date);
    expect(period.to as number - (period.from as number)).toBeGreaterThanOrEqual(23 * 3600);
    expect(p.admin_employee_screenshots![0]!.args).toMatchObject({ limit: 50, offset: 0, employeeId: 'e1' });
    expect(m.host.textContent).toContain('Loading reports…');

    await type(dateInput('day'), '2024-03-01');
    expect((p.admin_employee_activity![1]!.args.period as { from_date: string }).from_date).toBe('2024-03-01');
    await answer(p, 1, 'Newer', [5, 7]);
    await answer(p, 0, 'Older', [1]);
    expect(tiles()).toEqual(['1h 00m', 'Newer', '12', '0']);

    await click(buttonByText(m.host, 'Keystrokes'));
    expect(m.host.querySelector('.vm-empks-num')!.textContent).toBe('12');
    await click(m.host.querySelectorAll('.vm-empks-chip')[0]!);
    expect(m.host.querySelector('.vm-empks-num')!.textContent).toBe('5');
    expect([...m.host.querySelectorAll('rect[opacity]')].map((r) => r.getAttribute('opacity'))).toEqual(['1', '0.18']);
  });

  it('refuses a start after the end and an empty date, keeping the last figures', async () => {
    const p = holdReports();
    await m.render(<EmployeeDetailView businessId="biz" employee={entry()} />);
    await answer(p, 0, 'Code', [3]);
    await click(buttonByText(m.host, 'Date range'));
    await answer(p, 1, 'Code', [3]);
    await type(dateInput('from'), '2024-05-02');
    await type(dateInput('to'), '2024-05-01');
    expect(m.host.querySelector('[role="alert"]')!.textContent).toBe('Start date is after end date.');
    await type(dateInput('to'), '');
    expect(m.host.querySelector('[role="alert"]')!.textContent).toBe('Start date is after end date.');
    expect(p.admin_employee_activity).toHaveLength(3);
    expect(tiles()).toEqual(['1h 00m', 'Code', '3', '0']);
    await type(dateInput('to'), '2024-05-02');
    expect(p.admin_employee_activity).toHaveLength(4);
  });

  it('shows the failure of a load and pages screenshots with a plus while more exist', async () => {
    const p = holdReports();
    await m.render(<EmployeeDetailView businessId="biz" employee={entry()} />);
    await answer(p, 0, 'Code', [1], 50);
    expect(tiles()[3]).toBe('50+');
    await click(buttonByText(m.host, 'Screenshots'));
    await click(buttonByText(m.host, 'Load more'));
    expect(p.admin_employee_screenshots![1]!.args).toMatchObject({ offset: 50 });
    await act(async () => p.admin_employee_screenshots![1]!.resolve({ screenshots: [], limit: 50, offset: 50 }));
    expect(tiles()[3]).toBe('50');
    expect(buttonByText(m.host, 'Load more')).toBeUndefined();

    await type(dateInput('day'), '2024-01-02');
    await act(async () => p.admin_employee_browser![1]!.reject('network error: timed out'));
    await settle();
    expect(m.host.querySelector('[role="alert"]')!.textContent).toBe('network error: timed out');
    expect(tiles()[3]).toBe('50');
    expect(m.host.querySelector('[role="tabpanel"]')!.textContent).toBe('');
  });
});
