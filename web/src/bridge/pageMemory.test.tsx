import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { type Mounted, mountRoot, unmountRoot } from '../testing/mount';
import { installFakeBridge } from './fakeBridge';
import { PageMemoryOwner, adoptPageMemory, isString, recall, useRemembered } from './pageMemory';

let setTyped: (text: string) => void = () => undefined;

function Typed() {
  const [typed, set] = useRemembered('test.typed', () => '', isString);
  setTyped = set;
  return <output>{typed}</output>;
}

describe('useRemembered', () => {
  let mounted: Mounted;
  beforeEach(async () => {
    installFakeBridge();
    mounted = await mountRoot();
  });
  afterEach(() => unmountRoot(mounted));

  const show = (owner: string) =>
    act(async () =>
      mounted.root.render(
        <PageMemoryOwner.Provider value={owner}>
          <Typed />
        </PageMemoryOwner.Provider>,
      ),
    );
  const shown = () => mounted.host.querySelector('output')!.textContent;

  it('PageMemory.AChangeOfOwnerWhileMountedStartsAgainFromTheNewOwnersValue', async () => {
    adoptPageMemory({ 'test.typed': { owner: 'u1/b2', value: 'kept for b2' } });
    await show('u1/b1');
    expect(shown()).toBe('');
    await act(async () => setTyped('typed in b1'));
    expect(recall('test.typed')).toEqual({ owner: 'u1/b1', value: 'typed in b1' });

    await show('u1/b2');
    expect(shown()).toBe('');
    // The first workspace's text is never kept under the second.
    expect(recall('test.typed')).toEqual({ owner: 'u1/b2', value: '' });
    await act(async () => setTyped('typed in b2'));
    expect(recall('test.typed')).toEqual({ owner: 'u1/b2', value: 'typed in b2' });
  });
});
