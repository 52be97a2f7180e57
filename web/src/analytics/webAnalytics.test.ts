import { describe, expect, it } from 'vitest';
import { analyticsFrameDocument, loadWebAnalytics } from './webAnalytics';

// A document with no browsing context: frames added to it are never loaded.
function blankDocument(): Document {
  return document.implementation.createHTMLDocument('VemtoTracking');
}

describe('loadWebAnalytics', () => {
  it.each([
    ['no id', undefined, undefined],
    ['empty id', '', undefined],
    ['lower-case id', 'g-abcdefghij', undefined],
    ['id with markup', 'G-ABCDEFGHIJ"><script>', undefined],
    ['id too short', 'G-ABC', undefined],
    ['plain http tag', 'G-ABCDEFGH12', 'http://tags.example/gtag/js'],
    ['unparsable tag address', 'G-ABCDEFGH12', 'not a url'],
  ])('does nothing with %s', (_name, id, tagUrl) => {
    const doc = blankDocument();
    expect(loadWebAnalytics(id, doc, tagUrl)).toBeNull();
    expect(doc.querySelectorAll('iframe, script')).toHaveLength(0);
  });

  it('puts the tag in a hidden frame that only may run scripts', () => {
    const doc = blankDocument();
    const frame = loadWebAnalytics('G-ABCDEFGH12', doc, 'https://tags.example/gtag/js');
    expect(frame).not.toBeNull();
    expect(doc.querySelectorAll('iframe')).toHaveLength(1);
    expect(doc.querySelectorAll('script')).toHaveLength(0);
    expect(frame!.getAttribute('sandbox')).toBe('allow-scripts');
    expect(frame!.style.display).toBe('none');
    expect(frame!.srcdoc).toContain('<script async src="https://tags.example/gtag/js?id=G-ABCDEFGH12">');
    expect(frame!.srcdoc).toContain(`gtag('config',"G-ABCDEFGH12",`);
  });
});

describe('analyticsFrameDocument', () => {
  it('keeps page values from closing the inline script', () => {
    const html = analyticsFrameDocument('G-ABCDEFGH12', 'https://t.example/js?x=1&y=2', 'app://x/</script>', '"t"');
    expect(html.match(/<\/script>/g)).toHaveLength(2);
    expect(html).toContain('src="https://t.example/js?x=1&amp;y=2&amp;id=G-ABCDEFGH12"');
    expect(html).toContain('page_location:"app://x/\\u003c/script>"');
  });
});
