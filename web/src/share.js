// A program as a link: the address's fragment (after #) holds the program's files, compressed
// with the browser's own deflate (CompressionStream) and written in the URL-safe base64 alphabet,
// together with the edition and, when asked for, the request to run at once:
//   #lang=ko&run&code=...
// The fragment never reaches a server, so a shared program stays between the people who have
// the link.

// The longest address the page makes or opens. Longer links are cut by the mail and chat
// programs that carry them, and a program that needs one is better shared as files.
export const MAX_LINK_LENGTH = 16000;

// The most bytes of program a link may unpack to: a short link of well-packed text could
// otherwise hold many megabytes.
export const MAX_PROGRAM_BYTES = 1024 * 1024;

const FORMAT_VERSION = 1;

function toBase64Url(bytes) {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('the code holds characters that do not belong there');
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4);
  const binary = atob(padded);
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at++) bytes[at] = binary.charCodeAt(at);
  return bytes;
}

class TooLong extends Error {}

// The bytes through a transform stream; more than limit bytes out of it throw TooLong.
async function pipeBytes(bytes, transform, limit = Infinity) {
  const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      reader.cancel().catch(() => {});
      throw new TooLong();
    }
    chunks.push(value);
  }
  const all = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

// The fragment (without #) for files [{name, text}] in the edition; run asks for a run at once.
export async function encodeProgram(files, edition, run) {
  const json = JSON.stringify({ v: FORMAT_VERSION, files: files.map((f) => [f.name, f.text]) });
  const packed = await pipeBytes(new TextEncoder().encode(json), new CompressionStream('deflate-raw'));
  return `lang=${edition}${run ? '&run' : ''}&code=${toBase64Url(packed)}`;
}

// True when a fragment (without #) holds a program.
export function holdsProgram(fragment) {
  return new URLSearchParams(fragment).has('code');
}

// Reads a fragment made by encodeProgram: {files, edition, run}. Throws an Error whose message
// says what is wrong with it.
export async function decodeProgram(fragment) {
  const params = new URLSearchParams(fragment);
  const code = params.get('code');
  if (code === null || code === '') throw new Error('there is no program in it');
  let packed;
  let json;
  try {
    packed = fromBase64Url(code);
    const bytes = await pipeBytes(packed, new DecompressionStream('deflate-raw'), MAX_PROGRAM_BYTES);
    json = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch (error) {
    const reason =
      error instanceof TooLong
        ? `it unpacks to more than ${MAX_PROGRAM_BYTES / 1024 / 1024} MB`
        : 'its code is damaged or cut short';
    throw new Error(reason, { cause: error });
  }
  if (json === null || typeof json !== 'object' || json.v !== FORMAT_VERSION || !Array.isArray(json.files)) {
    throw new Error('its code is not a program of this playground');
  }
  const files = [];
  for (const item of json.files) {
    if (!Array.isArray(item) || typeof item[0] !== 'string' || typeof item[1] !== 'string') {
      throw new Error('its code is not a program of this playground');
    }
    files.push({ name: item[0], text: item[1] });
  }
  if (files.length === 0) throw new Error('it holds no file');
  const lang = params.get('lang');
  return { files, edition: lang === 'ko' || lang === 'en' ? lang : null, run: params.has('run') };
}
