import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mountRoot, unmountRoot } from '../testing/mount';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import BillingProjectsScreen from './projects/BillingProjectsScreen';
import BillingTasksScreen from './tasks/BillingTasksScreen';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;

type Call = { businessId: string; path: string; resolve: (v: unknown) => void; reject: (e: unknown) => void };
let pending: Call[];

beforeEach(async () => {
  pending = [];
  fake = installFakeBridge({
    billing_request: (args) =>
      new Promise((resolve, reject) =>
        pending.push({ businessId: String(args.businessId), path: String(args.path), resolve, reject }),
      ),
  });
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
});

const render = (node: React.ReactNode) => act(async () => root.render(node));
const answer = (businessId: string, answers: Record<string, unknown>) =>
  act(async () => {
    for (const call of pending.filter((c) => c.businessId === businessId)) {
      const value = answers[call.path];
      if (value instanceof Error) call.reject(value.message);
      else call.resolve(value ?? {});
    }
    pending = pending.filter((c) => c.businessId !== businessId);
  });
const rows = () => [...host.querySelectorAll('tbody tr')].map((tr) => tr.querySelector('td')!.textContent);
const projects = (...names: string[]) => ({
  projects: names.map((name, i) => ({ id: `${name}${i}`, name, archived: false, restricted: false, member_ids: [] })),
});

describe('billing screens under a business switch', () => {
  it('never shows one business list under another and drops the late answer', async () => {
    await render(<BillingProjectsScreen businessId="a" businessName="Alpha" />);
    await answer('a', { projects: projects('Alpha site') });
    expect(rows()).toEqual(['Alpha site']);

    await render(<BillingProjectsScreen businessId="b" businessName="Beta" />);
    expect(rows()).toEqual([]);
    expect(host.textContent).toContain('Loading…');

    await render(<BillingProjectsScreen businessId="c" businessName="Gamma" />);
    await answer('c', { projects: projects('Gamma app') });
    await answer('b', { projects: projects('Beta shop') });
    expect(rows()).toEqual(['Gamma app']);
    expect(host.textContent).toContain('Gamma · 1 active project');
  });

  it('keeps the lists of the last good load when a reload fails, and shows the service text', async () => {
    await render(<BillingTasksScreen businessId="a" businessName="Alpha" />);
    await answer('a', { tasks: { tasks: [{ id: 't1', title: '<b>Fix</b>', status: 'open', logged_s: 60 }] } });
    expect(rows()).toEqual(['<b>Fix</b>']);
    expect(host.querySelector('b')).toBeNull();

    await act(async () => host.querySelectorAll<HTMLButtonElement>('tbody button')[1].click());
    const input = host.querySelector<HTMLInputElement>('.vemto-dlg input')!;
    expect(input.value).toBe('<b>Fix</b>');
    await act(async () => host.querySelector<HTMLFormElement>('.vemto-dlg form')!.requestSubmit());
    await answer('a', { 'tasks/t1': {} });
    await answer('a', { tasks: new Error('backend returned 500 Internal Server Error: {"error":"db down"}') });
    expect(host.querySelector('[role="alert"]')!.textContent).toBe('db down');
    expect(rows()).toEqual(['<b>Fix</b>']);
    expect(fake.calls.filter((c) => c.args.method === 'PUT')[0].args).toMatchObject({
      businessId: 'a',
      path: 'tasks/t1',
      body: { id: 't1', project_id: '', title: '<b>Fix</b>', status: 'open', assignee_id: null },
    });
  });

  it('offers a new task only once the lists are in, so that it starts on the first open project', async () => {
    await render(<BillingTasksScreen businessId="a" businessName="Alpha" />);
    const newTask = () => host.querySelector<HTMLButtonElement>('.vemto-btn--primary')!;
    expect(newTask().disabled).toBe(true);
    await answer('a', { projects: projects('Website') });
    expect(newTask().disabled).toBe(false);
    await act(async () => newTask().click());
    expect(host.querySelector<HTMLSelectElement>('.vemto-dlg select')!.value).toBe('Website0');
  });

  it('closes an open dialog when the business changes', async () => {
    await render(<BillingProjectsScreen businessId="a" businessName="Alpha" />);
    await answer('a', { projects: projects('Alpha site') });
    await act(async () => host.querySelector<HTMLButtonElement>('.vemto-btn--primary')!.click());
    expect(host.querySelector('.vemto-dlg')).not.toBeNull();
    await render(<BillingProjectsScreen businessId="b" businessName="Beta" />);
    expect(host.querySelector('.vemto-dlg')).toBeNull();
    await render(<BillingProjectsScreen businessId="a" businessName="Alpha" />);
    expect(host.querySelector('.vemto-dlg')).toBeNull();
  });

  it('keeps the new business list when a save made under the old one ends after the switch', async () => {
    await render(<BillingTasksScreen businessId="a" businessName="Alpha" />);
    await answer('a', { tasks: { tasks: [{ id: 't1', title: 'Alpha task', status: 'open', logged_s: 60 }] } });
    await act(async () => host.querySelectorAll<HTMLButtonElement>('tbody button')[1].click());
    await act(async () => host.querySelector<HTMLFormElement>('.vemto-dlg form')!.requestSubmit());
    const save = pending.find((c) => c.path === 'tasks/t1')!;
    pending = pending.filter((c) => c !== save);

    await render(<BillingTasksScreen businessId="b" businessName="Beta" />);
    await answer('b', { tasks: { tasks: [{ id: 't9', title: 'Beta task', status: 'open', logged_s: 0 }] } });
    await act(async () => save.resolve({}));
    expect(pending).toEqual([]);
    expect(rows()).toEqual(['Beta task']);
  });

  it('puts identifiers into one path segment', async () => {
    await render(<BillingTasksScreen businessId="a" businessName="Alpha" />);
    await answer('a', { tasks: { tasks: [{ id: '../x?y', title: 'Odd', status: 'open', logged_s: 0 }] } });
    await act(async () => host.querySelector<HTMLButtonElement>('tbody button')!.click());
    expect(pending.map((c) => c.path)).toEqual(['tasks/..%2Fx%3Fy/detail']);
  });
});
